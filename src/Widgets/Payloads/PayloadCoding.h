#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// The coded form shared by the widget payload records: one JSON member per field named as the
// field, absent optional fields left out, URLs as absolute URL strings, dates as seconds since
// 2001-01-01 (the answer history's date form), numbers always finite.
namespace PayloadCoding {

// Reads the fields of one payload object and remembers the first failure, so a decoder reads
// every field in turn and checks `ok()` once at the end.
class Reader
{
public:
    explicit Reader(const QJsonObject &object);

    // Required fields: a missing key or a value of the wrong type fails the record.
    QString string(const QString &key);
    double number(const QString &key);
    // A JSON number without a fraction that fits the type (3.0 reads, 3.5 fails).
    qint64 integer(const QString &key);
    int int32(const QString &key); // an integer() within the range of int
    QUrl url(const QString &key);
    QDateTime date(const QString &key);
    QList<double> numberList(const QString &key);

    // Optional fields: a missing key or null is absent; a value of the wrong type fails.
    std::optional<QString> optionalString(const QString &key);
    std::optional<double> optionalNumber(const QString &key);
    std::optional<QUrl> optionalUrl(const QString &key);
    std::optional<QDateTime> optionalDate(const QString &key);
    std::optional<qint64> optionalInteger(const QString &key);
    std::optional<QStringList> optionalStringList(const QString &key);
    std::optional<QList<double>> optionalNumberList(const QString &key);
    std::optional<QJsonArray> optionalArray(const QString &key);

    // Fails the record from outside, for a nested value the caller reads itself.
    void fail(const QString &message);

    bool ok() const { return m_error.isEmpty(); }
    // "missing key \"rate\"", "wrong type for \"amount\"", … (the first failure).
    QString error() const { return m_error; }

    // The decoded record when every read succeeded; otherwise nothing, with the first failure
    // in `error`.
    template<typename Record> std::optional<Record> result(Record record, QString *error) const
    {
        if (ok())
            return record;
        if (error)
            *error = m_error;
        return std::nullopt;
    }

private:
    // The value of `key`, or nothing for a missing key or null.
    std::optional<QJsonValue> present(const QString &key) const;
    // Fails with "missing key" and gives nothing when the key is absent or null.
    std::optional<QJsonValue> required(const QString &key);
    void wrongType(const QString &key);

    QJsonObject m_object;
    QString m_error;
};

QJsonValue urlValue(const QUrl &url);
QJsonValue dateValue(const QDateTime &date);

inline void insertIfPresent(QJsonObject &object, const QString &key,
                            const std::optional<QString> &value)
{
    if (value)
        object.insert(key, *value);
}
inline void insertIfPresent(QJsonObject &object, const QString &key,
                            const std::optional<double> &value)
{
    if (value)
        object.insert(key, *value);
}
inline void insertIfPresent(QJsonObject &object, const QString &key,
                            const std::optional<QUrl> &value)
{
    if (value)
        object.insert(key, urlValue(*value));
}
inline void insertIfPresent(QJsonObject &object, const QString &key,
                            const std::optional<qint64> &value)
{
    if (value)
        object.insert(key, *value);
}
QJsonArray numberArray(const QList<double> &numbers);

// Hash helpers: equal values hash alike (0 and −0 included), an optional field contributes its
// presence and then its value.
inline size_t hashNumber(double value, size_t seed)
{
    return qHash(value == 0 ? 0.0 : value, seed);
}
template<typename T> size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, value.has_value());
    if (!value)
        return seed;
    if constexpr (std::is_same_v<T, double>)
        return combine(seed, hashNumber(*value, 0));
    else
        return combine(seed, *value);
}
// A list contributes its length and then its elements.
size_t hashNumbers(const QList<double> &numbers, size_t seed);
size_t hashStrings(const QStringList &strings, size_t seed);

} // namespace PayloadCoding
