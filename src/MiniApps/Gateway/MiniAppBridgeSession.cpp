#include "MiniAppBridgeSession.h"

#include "MiniApps/Gateway/MiniAppGatewayRoutes.h"
#include "Platform/Files/AtomicFile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <sys/stat.h>

namespace {

// Far more than four members ever take: a larger file is not ours.
constexpr qint64 MaxFileBytes = 64 * 1024;

const QString HostKey = QStringLiteral("host");
const QString PortKey = QStringLiteral("port");
const QString TokenKey = QStringLiteral("token");
const QString UpdatedAtKey = QStringLiteral("updatedAt");

// A gateway's health reply (or its 503) is a few hundred bytes.
constexpr qint64 MaxHealthReplyBytes = 4096;

qsizetype headEnd(const QByteArray &response)
{
    const qsizetype end = response.indexOf("\r\n\r\n");
    return end < 0 ? -1 : end + 4;
}

std::optional<qsizetype> contentLength(const QByteArray &response)
{
    const qsizetype end = headEnd(response);
    for (const QByteArray &line : response.left(end).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
            bool ok = false;
            const qsizetype length = line.mid(colon + 1).trimmed().toLongLong(&ok);
            if (ok && length >= 0)
                return length;
        }
    }
    return std::nullopt;
}

bool isWholeResponse(const QByteArray &response)
{
    const qsizetype end = headEnd(response);
    if (end < 0)
        return false;
    const auto length = contentLength(response);
    return length && response.size() - end >= *length;
}

// Only this gateway's own answers count: {"ok":true,"service":<the gateway's name>} with 200,
// or the 503 of a gateway whose island is not up yet. Any other web server that answers at a
// stale file's port is not a running gateway.
bool isGatewayHealthReply(const QByteArray &response)
{
    if (!isWholeResponse(response))
        return false;
    const qsizetype end = headEnd(response);
    const QJsonDocument document
        = QJsonDocument::fromJson(response.mid(end, *contentLength(response)));
    if (!document.isObject())
        return false;
    const QJsonObject body = document.object();
    if (response.startsWith("HTTP/1.1 200 "))
        return body
            == QJsonObject {{QStringLiteral("ok"), true},
                            {QStringLiteral("service"), MiniAppGatewayRoutes::ServiceName}};
    if (response.startsWith("HTTP/1.1 503 "))
        return body == QJsonObject {{QStringLiteral("error"), MiniAppGatewayRoutes::NotReadyError}};
    return false;
}

} // namespace

QByteArray MiniAppBridgeSession::toJson() const
{
    // QJsonObject keeps its keys sorted, which is the file's documented order.
    const QJsonObject object {
        {HostKey, host},
        {PortKey, int(port)},
        {TokenKey, token},
        {UpdatedAtKey, updatedAt.toUTC().toString(Qt::ISODate)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<MiniAppBridgeSession> MiniAppBridgeSession::fromJson(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue host = object.value(HostKey);
    const QJsonValue port = object.value(PortKey);
    const QJsonValue token = object.value(TokenKey);
    const QJsonValue updatedAt = object.value(UpdatedAtKey);
    if (!host.isString() || !port.isDouble() || !token.isString() || !updatedAt.isString())
        return std::nullopt;
    const double portNumber = port.toDouble();
    if (portNumber < 0 || portNumber > 65535 || portNumber != double(qint64(portNumber)))
        return std::nullopt;
    // a date and a time, as written ("2026-05-04T09:15:30Z"); a bare date is not a moment
    const QString dateText = updatedAt.toString();
    const QDateTime date = QDateTime::fromString(dateText, Qt::ISODate);
    if (!dateText.contains(QLatin1Char('T')) || !date.isValid())
        return std::nullopt;

    MiniAppBridgeSession session;
    session.host = host.toString();
    session.port = quint16(portNumber);
    session.token = token.toString();
    session.updatedAt = date.toUTC();
    return session;
}

std::optional<MiniAppBridgeSession> MiniAppBridgeSession::read(const QString &path)
{
    const AtomicFile::ReadResult file = AtomicFile::read(path, MaxFileBytes);
    if (file.status != AtomicFile::ReadStatus::Ok)
        return std::nullopt;
    return fromJson(file.bytes);
}

std::optional<QString> MiniAppBridgeSession::write(const QString &path) const
{
    const QFileInfo file(path);
    // A missing folder is made owner-only by the write; one that others may enter is closed to
    // them (its owner's own bits are left as they are).
    const QByteArray folder = QFile::encodeName(file.absolutePath());
    struct stat info = {};
    if (::stat(folder.constData(), &info) == 0 && (info.st_mode & 077) != 0
        && ::chmod(folder.constData(), info.st_mode & 0700) != 0)
        return QStringLiteral("cannot make the folder %1 private").arg(file.absolutePath());
    if (file.isSymLink() && !QFile::remove(path))
        return QStringLiteral("cannot remove the link %1").arg(path);
    const AtomicFile::WriteResult written = AtomicFile::write(path, toJson());
    if (!written)
        return written.error;
    return std::nullopt;
}

bool MiniAppBridgeSession::clearIfOwned(const QString &path) const
{
    const auto current = read(path);
    if (!current || current->port != port || current->token != token)
        return false;
    return QFile::remove(path);
}

bool MiniAppBridgeSession::isAnswering(std::chrono::milliseconds timeout) const
{
    if (port == 0)
        return false;
    const QDeadlineTimer deadline(timeout);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write("GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer "
                 + token.toUtf8() + "\r\n\r\n");
    // The gateway answers with one response and closes; whatever else listens there is read no
    // further than a health reply's size, nor past the deadline.
    QByteArray received;
    const auto more = [&] {
        return socket.bytesAvailable() > 0
            || socket.waitForReadyRead(int(deadline.remainingTime()));
    };
    while (received.size() <= MaxHealthReplyBytes && !isWholeResponse(received)
           && !deadline.hasExpired() && more())
        received += socket.read(MaxHealthReplyBytes + 1 - received.size());
    return isGatewayHealthReply(received);
}
