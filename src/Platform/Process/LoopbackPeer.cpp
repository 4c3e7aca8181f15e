#include "LoopbackPeer.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cstring>
#include <unistd.h>

namespace {

// An address as the socket tables print it: the address's bytes read as native 32-bit words,
// each printed as 8 hexadecimal digits (one word for IPv4, four for IPv6).
QHostAddress tableAddress(const QByteArray &hex)
{
    if (hex.size() != 8 && hex.size() != 32)
        return {};
    quint8 bytes[16] = {};
    for (qsizetype word = 0; word < hex.size() / 8; ++word) {
        bool ok = false;
        const quint32 value = hex.mid(word * 8, 8).toUInt(&ok, 16);
        if (!ok)
            return {};
        std::memcpy(bytes + word * 4, &value, 4);
    }
    if (hex.size() == 8)
        return QHostAddress(qFromBigEndian<quint32>(bytes));
    return QHostAddress(bytes);
}

struct Endpoint
{
    QHostAddress address;
    quint16 port = 0;
};

// "0100007F:1F90" as an address and a port.
std::optional<Endpoint> tableEndpoint(const QByteArray &text)
{
    const qsizetype colon = text.indexOf(':');
    if (colon < 0)
        return std::nullopt;
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok, 16);
    const QHostAddress address = tableAddress(text.left(colon));
    if (!ok || port > 0xffff || address.isNull())
        return std::nullopt;
    return Endpoint {address, quint16(port)};
}

bool same(const Endpoint &endpoint, const QHostAddress &address, quint16 port)
{
    return endpoint.port == port
        && endpoint.address.isEqual(address, QHostAddress::TolerantConversion);
}

// The inode of the socket whose own end is `from` and whose other end is `to`, or 0.
quint64 socketInode(const QHostAddress &from, quint16 fromPort, const QHostAddress &to,
                    quint16 toPort)
{
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the column names
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            // sl local rem st tx:rx tr:when retrnsmt uid timeout inode
            if (fields.size() < 10)
                continue;
            const auto own = tableEndpoint(fields[1]);
            const auto other = tableEndpoint(fields[2]);
            if (own && other && same(*own, from, fromPort) && same(*other, to, toPort))
                return fields[9].toULongLong();
        }
    }
    return 0;
}

} // namespace

bool LoopbackPeer::isThisProcess(const QHostAddress &peer, quint16 peerPort,
                                 const QHostAddress &local, quint16 localPort)
{
    const quint64 inode = socketInode(peer, peerPort, local, localPort);
    if (inode == 0)
        return false;
    const QByteArray wanted = "socket:[" + QByteArray::number(inode) + ']';
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    const QStringList entries = descriptors.entryList(QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        char target[64];
        const QByteArray link = QFile::encodeName(descriptors.filePath(entry));
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        if (length > 0 && QByteArrayView(target, length) == wanted)
            return true;
    }
    return false;
}
