/*
 * Decides from a discovery file's bytes whether they hold a usable session, answering only yes or
 * no. isReady reads the file under the size limit and passes the bytes to isWellFormed, which
 * parses them and checks four values.
 */
#include "ClaudeBridgeDiscovery.h"

#include "Platform/Files/AtomicFile.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>
#include <limits>

namespace ClaudeBridgeDiscovery {

namespace {

// The gateway writes a few hundred bytes; a large file is not its.
constexpr qint64 MaxFileBytes = 64 * 1024;

// JSON numbers arrive as doubles, so wholeness and range are checked here: 8080 passes, 8080.5, -1
// and 65536 do not, and a quoted "8080" fails the type test.
bool isPort(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && number == std::floor(number) && number >= 0
        && number <= std::numeric_limits<quint16>::max();
}

bool isDateTime(const QJsonValue &value)
{
    if (!value.isString())
        return false;
    // Qt's ISO parser also accepts a date alone, so the T test is what turns "2025-05-01" away.
    const QString text = value.toString();
    // a date and a time, as the gateway writes it ("2025-05-01T09:30:00Z")
    return text.contains(QLatin1Char('T'))
        && QDateTime::fromString(text, Qt::ISODateWithMs).isValid();
}

} // namespace

bool isWellFormed(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    // A missing key yields an undefined value, which fails its type test.
    const QJsonObject session = document.object();
    return session.value(QLatin1String("host")).isString()
        && session.value(QLatin1String("token")).isString()
        && isPort(session.value(QLatin1String("port")))
        && isDateTime(session.value(QLatin1String("updatedAt")));
}

bool isReady(const QString &path)
{
    const AtomicFile::ReadResult file = AtomicFile::read(path, MaxFileBytes);
    return file.status == AtomicFile::ReadStatus::Ok && isWellFormed(file.bytes);
}

} // namespace ClaudeBridgeDiscovery
