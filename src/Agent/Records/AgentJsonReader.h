#pragma once

#include "Agent/Records/Expected.h"
#include "Platform/Files/JsonRecords.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <array>
#include <optional>

// Reads the fields of one stored agent record and remembers the first problem. Required
// getters give a default value on failure, so a record reader reads every field in order and
// checks ok() once at the end.
//
// The rules of the agent's files: a key whose value is null counts as absent; a value of the
// wrong type is a problem even for an optional key; identifiers are 36-character UUID text in
// any case; dates are ISO-8601 text with a zone ("Z" or a numeric offset).
class AgentJsonReader
{
public:
    explicit AgentJsonReader(const QJsonObject &object);
    // A record as the fast store reader gives it; it has to outlive the reader.
    explicit AgentJsonReader(const JsonRecords::Record &fields);
    AgentJsonReader(const AgentJsonReader &) = delete;
    AgentJsonReader &operator=(const AgentJsonReader &) = delete;

    QUuid uuid(QLatin1StringView key);
    QString string(QLatin1StringView key);
    std::optional<QString> optionalString(QLatin1StringView key);
    QDateTime date(QLatin1StringView key);
    std::optional<QDateTime> optionalDate(QLatin1StringView key);
    bool boolean(QLatin1StringView key);
    std::optional<bool> optionalBoolean(QLatin1StringView key);
    qint64 integer(QLatin1StringView key);
    std::optional<qint64> optionalInteger(QLatin1StringView key);
    double number(QLatin1StringView key);
    QList<qint64> integerList(QLatin1StringView key);
    // A text-valued enumeration read through `parse` (raw text to value).
    template<typename Enum, typename Parse>
    Enum rawValue(QLatin1StringView key, Parse parse, Enum fallback)
    {
        const std::optional<Enum> value = optionalRawValue<Enum>(key, parse);
        if (!value && ok())
            fail(key, QStringLiteral("is missing"));
        return value.value_or(fallback);
    }
    template<typename Enum, typename Parse>
    std::optional<Enum> optionalRawValue(QLatin1StringView key, Parse parse)
    {
        ShortText scratch;
        const std::optional<QString> raw = optionalString(key, scratch);
        if (!raw)
            return std::nullopt;
        const std::optional<Enum> value = parse(*raw);
        if (!value)
            fail(key, QStringLiteral("has the unknown value \"%1\"").arg(*raw));
        return value;
    }

    bool ok() const { return m_error.isEmpty(); }
    // "tasks[3].status has the unknown value …": set by the caller's context plus the key.
    QString error() const { return m_error; }

    // Strict identifier text: 36 characters, hyphenated, either case.
    static std::optional<QUuid> parseUuid(const QString &text);
    static std::optional<QUuid> parseUuid(QByteArrayView text);

private:
    using ShortText = std::array<char16_t, 24>;
    // optionalString(key), held in `scratch` when it is short ASCII text (the value of an
    // enumeration) and valid only as long as `scratch` is.
    std::optional<QString> optionalString(QLatin1StringView key, ShortText &scratch);
    // The value at `key`, or nothing when it is missing or null.
    const JsonRecords::Value *present(QLatin1StringView key) const;
    // The same, failing with "is missing" when there is none.
    const JsonRecords::Value *required(QLatin1StringView key);
    // A value found for `key` (nothing: none) read as the type, failing when it is another.
    // `value` when it is text (or absent); otherwise fails with "is not text" and gives nothing.
    const JsonRecords::Value *textOf(QLatin1StringView key, const JsonRecords::Value *value);
    std::optional<QString> stringOf(QLatin1StringView key, const JsonRecords::Value *value);
    std::optional<QDateTime> dateOf(QLatin1StringView key, const JsonRecords::Value *value);
    std::optional<bool> booleanOf(QLatin1StringView key, const JsonRecords::Value *value);
    std::optional<qint64> integerOf(QLatin1StringView key, const JsonRecords::Value *value);
    void fail(QLatin1StringView key, const QString &what);

    QList<QByteArray> m_owned; // the bytes the fields of an object show
    JsonRecords::Record m_ownFields;
    const JsonRecords::Record &m_fields;
    mutable qsizetype m_next = 0; // where present() starts looking
    QString m_error;
};

// Reads the list of records under `key`. The list is read whole or not at all: a missing list
// or any record that does not read makes it unreadable, with the first problem named
// ("tasks[3].status has the unknown value …").
template<typename Record>
Expected<QList<Record>, QString> readRecordList(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return Unexpected(key + QStringLiteral(" is missing or not a list"));
    const QJsonArray array = value.toArray();
    QList<Record> records;
    records.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const auto where = [&] { return QStringLiteral("%1[%2]").arg(key).arg(i); };
        if (!array.at(i).isObject())
            return Unexpected(where() + QStringLiteral(" is not an object"));
        auto record = Record::fromJson(array.at(i).toObject());
        if (!record)
            return Unexpected(where() + QLatin1Char('.') + record.error());
        records.append(std::move(record).value());
    }
    return records;
}

// Reads records the fast store reader hands over (see JsonRecords::parse) into lists of
// `Record`, remembering the first that does not read ("tasks[3].status has …").
template<typename Record> struct RecordListReader
{
    QList<Record> records;

    bool read(qsizetype index, const JsonRecords::Record &fields, QString &error)
    {
        auto record = Record::read(AgentJsonReader(fields));
        if (!record) {
            error = QStringLiteral("[%1].").arg(index) + record.error();
            return false;
        }
        records.append(std::move(record).value());
        return true;
    }
};

template<typename Record> QJsonArray writeRecordList(const QList<Record> &records)
{
    QJsonArray array;
    for (const Record &record : records)
        array.append(record.toJson());
    return array;
}

// The value of a text-valued enumeration whose raw text is exactly `raw`, given the raw texts
// in the order of the enumeration's cases.
template<typename Enum, size_t N>
std::optional<Enum> enumFromRawValue(const QString &raw,
                                     const std::array<const char16_t *, N> &rawValues)
{
    for (size_t i = 0; i < N; ++i) {
        if (raw == QStringView(rawValues[i]))
            return Enum(i);
    }
    return std::nullopt;
}
