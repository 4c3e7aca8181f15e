#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <optional>

// The JSON forms the stored records share.
//  - History and widget caches keep dates as seconds since 2001-01-01T00:00:00Z (a JSON number).
//  - Agent and bridge files keep dates as ISO-8601 UTC text without fractions ("…T08:00:00Z").
//  - Identifiers are UUIDs written in upper case without braces and read in any case.
//  - Optional fields that are absent are left out rather than written as null.
namespace JsonCoding {

// Seconds between 1970-01-01 and 2001-01-01 (UTC).
constexpr qint64 ReferenceDateOffsetSeconds = 978307200;

double toReferenceSeconds(const QDateTime &date);
QDateTime fromReferenceSeconds(double seconds);
// Reads a reference-date number; a value that is not a finite number gives nothing.
std::optional<QDateTime> referenceDate(const QJsonValue &value);

// "2026-12-14T08:00:00Z": UTC, whole seconds (fractions are dropped).
QString iso8601(const QDateTime &date);
// Accepts "Z" or a numeric offset, with or without fractional seconds.
std::optional<QDateTime> parseIso8601(const QString &text);

QString uuidString(const QUuid &uuid);
QString newUuidString();
// Any case, with or without braces; an invalid or nil text gives nothing.
std::optional<QUuid> parseUuid(const QString &text);

// Pretty-printed with sorted keys and two-space indentation, ending without a newline. Numbers
// are written in their shortest round-trip form, whole numbers without a fraction.
QByteArray pretty(const QJsonValue &value);
QByteArray pretty(const QJsonObject &object);
QByteArray pretty(const QJsonArray &array);
QByteArray compact(const QJsonValue &value);

// Strict parse: only a whole document that is an object (or array) counts.
std::optional<QJsonObject> parseObject(const QByteArray &bytes, QString *error = nullptr);
std::optional<QJsonArray> parseArray(const QByteArray &bytes, QString *error = nullptr);

// Optional-field helpers: leave the key out when there is no value.
template<typename T>
void insertIfPresent(QJsonObject &object, const QString &key, const std::optional<T> &value)
{
    if (value)
        object.insert(key, QJsonValue(*value));
}
inline void insertIfNotEmpty(QJsonObject &object, const QString &key, const QString &value)
{
    if (!value.isEmpty())
        object.insert(key, value);
}

// Typed reads that tell a missing or mistyped key from a present one.
std::optional<QString> optString(const QJsonObject &object, const QString &key);
std::optional<double> optDouble(const QJsonObject &object, const QString &key);
std::optional<qint64> optInteger(const QJsonObject &object, const QString &key);
std::optional<bool> optBool(const QJsonObject &object, const QString &key);

} // namespace JsonCoding
