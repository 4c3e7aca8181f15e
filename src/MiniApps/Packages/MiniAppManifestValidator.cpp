/*
 * Turns the bytes of manifest.json into a checked MiniAppManifest, or into one error. The bytes
 * are parsed as JSON, the permission words are looked at early, the fields are decoded one by one,
 * and validate() then tests the finished record. Decoding failures are plain texts wrapped as
 * platform errors, while broken rules are MiniAppManifestValidationError values. The first failure
 * ends the work, so the order of the steps decides which reason the user sees.
 */
#include "MiniAppManifestValidator.h"

#include "MiniApps/Packages/MiniAppDisplayText.h"
#include "Platform/Text/UnicodeText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

namespace {

using Case = MiniAppManifestValidationError::Case;

// The pattern asks for a letter or digit at both ends and 1 to 126 characters between them, so an
// id has 3 to 128 characters: "a.b" matches, while "ab" is too short and "-ab" starts wrongly.
// Capitals do not match.
const QRegularExpression &idRegex()
{
    // Built once, on first use; matching on a shared const object is thread-safe.
    // Anchored as a whole: "$" alone would also accept a final line break.
    static const QRegularExpression regex(
        QRegularExpression::anchoredPattern(QStringLiteral("^[a-z0-9][a-z0-9.-]{1,126}[a-z0-9]$")),
        QRegularExpression::UseUnicodePropertiesOption);
    return regex;
}

QString quoted(const QString &key)
{
    return QLatin1Char('"') + key + QLatin1Char('"');
}

// A text field the decoder requires: missing or of another type is the decoder's failure.
std::optional<QString> requiredText(const QJsonObject &object, const QString &key, QString *failure)
{
    // A missing key gives an undefined value, while a key written as null gives a null one. Null
    // therefore passes the first test and is reported as "not a text". An empty string is accepted
    // here and left for validate() to refuse.
    const QJsonValue value = object.value(key);
    if (value.isUndefined()) {
        *failure = QStringLiteral("manifest.json has no ") + quoted(key) + QStringLiteral(" field");
        return std::nullopt;
    }
    if (!value.isString()) {
        *failure = QStringLiteral("manifest.json field ") + quoted(key)
            + QStringLiteral(" is not a text");
        return std::nullopt;
    }
    return value.toString();
}

// A text field that may be missing or null; another type is the decoder's failure.
bool optionalText(const QJsonObject &object, const QString &key, std::optional<QString> *out,
                  QString *failure)
{
    const QJsonValue value = object.value(key);
    // `out` is left untouched, so the caller sees an empty optional and can tell a missing field
    // from one written as "".
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString()) {
        *failure = QStringLiteral("manifest.json field ") + quoted(key)
            + QStringLiteral(" is not a text");
        return false;
    }
    *out = value.toString();
    return true;
}

// Appends the permissions in manifest order and keeps duplicates. On failure `out` may already
// hold the words before the bad one, so the caller must drop the record, as decodeManifest() does.
bool decodePermissions(const QJsonObject &object, QList<MiniAppPermission> *out, QString *failure)
{
    const QJsonValue value = object.value(QStringLiteral("permissions"));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isArray()) {
        *failure = QStringLiteral("manifest.json field \"permissions\" is not a list");
        return false;
    }
    const QJsonArray words = value.toArray();
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (!words.at(i).isString()) {
            *failure = QStringLiteral("manifest.json field \"permissions\" holds a value that is "
                                      "not a text at index ")
                + QString::fromLatin1(QByteArray::number(i));
            return false;
        }
        const auto permission = MiniAppPermissions::fromRawValue(words.at(i).toString());
        // firstUnknownPermission() has already caught unknown words in lists made wholly of texts,
        // so within decodeManifest() this branch serves mixed lists. For ["foo", 3] the early
        // check gives up because of the 3, and "foo" is then refused here at index 0; for [3,
        // "foo"] the type test above fails first.
        if (!permission) {
            *failure = QStringLiteral("manifest.json field \"permissions\" holds an unknown "
                                      "word: ")
                + words.at(i).toString();
            return false;
        }
        out->append(*permission);
    }
    return true;
}

// The early permission check: only a list made wholly of texts is looked at here, so an unknown
// word is named even when the record lacks a required key.
std::optional<QString> firstUnknownPermission(const QJsonObject &object)
{
    const QJsonValue value = object.value(QStringLiteral("permissions"));
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray words = value.toArray();
    // The whole list is tested for type before a word is looked up. With a single loop, ["foo", 3]
    // would be reported as an unknown permission instead of being left to decodePermissions().
    for (const QJsonValue &word : words) {
        if (!word.isString())
            return std::nullopt;
    }
    for (const QJsonValue &word : words) {
        if (!MiniAppPermissions::fromRawValue(word.toString()))
            return word.toString();
    }
    return std::nullopt;
}

// The first text field longer than its bound, in the order of the record's fields.
std::optional<MiniAppManifestValidationError> firstTextTooLong(const MiniAppManifest &manifest)
{
    using V = MiniAppManifestValidator;
    // The table points into `manifest` and copies no text, so it must not outlive this call. An
    // absent optional field is a null pointer, which the loop skips.
    const struct
    {
        const char *key;
        const QString *text;
        qsizetype limit;
    } fields[] = {
        {"id", &manifest.id, V::MaxIdLength},
        {"name", &manifest.name, V::MaxNameLength},
        {"version", &manifest.version, V::MaxVersionLength},
        {"summary", manifest.summary ? &*manifest.summary : nullptr, V::MaxSummaryLength},
        {"icon", manifest.icon ? &*manifest.icon : nullptr, V::MaxIconLength},
        {"entry", &manifest.entry, V::MaxEntryLength},
        {"minHostVersion", manifest.minHostVersion ? &*manifest.minHostVersion : nullptr,
         V::MaxMinHostVersionLength},
    };
    for (const auto &field : fields) {
        // a text within the bound in UTF-16 units is within it in characters
        if (!field.text || field.text->size() <= field.limit)
            continue;
        // Characters are counted only when the cheap size test fails. A name of 60 emoji that take
        // two UTF-16 units each has size 120, above the bound of 100, and is refused only if its
        // character count is above 100 as well.
        const qsizetype length = MiniAppDisplayText::characterCount(*field.text);
        if (length > field.limit)
            return MiniAppManifestValidationError::textTooLong(QString::fromLatin1(field.key),
                                                               length, field.limit);
    }
    return std::nullopt;
}

} // namespace

bool MiniAppManifestValidator::isValidId(const QString &trimmedId)
{
    // The argument must be trimmed already, since the pattern has no room for spaces: " a.b" is
    // refused here, though validate() accepts a manifest whose id is written that way.
    return idRegex().match(trimmedId).hasMatch();
}

std::optional<MiniAppManifestValidationError>
MiniAppManifestValidator::validate(const MiniAppManifest &manifest)
{
    // The trimmed copy serves the checks only; the record keeps its own text. An id of nothing but
    // spaces becomes empty and is reported as EmptyId, not as InvalidId.
    const QString id = UnicodeText::trimmed(manifest.id);
    if (id.isEmpty())
        return MiniAppManifestValidationError(Case::EmptyId);
    if (!isValidId(id))
        return MiniAppManifestValidationError::invalidId(id);
    if (UnicodeText::trimmed(manifest.name).isEmpty())
        return MiniAppManifestValidationError(Case::EmptyName);
    if (UnicodeText::trimmed(manifest.version).isEmpty())
        return MiniAppManifestValidationError(Case::EmptyVersion);
    if (UnicodeText::trimmed(manifest.entry).isEmpty())
        return MiniAppManifestValidationError(Case::EmptyEntry);
    // This measures the untrimmed fields. The id "a.b" with 300 spaces around it passes the
    // pattern above and is still refused here, being longer than MaxIdLength.
    if (const auto tooLong = firstTextTooLong(manifest))
        return tooLong;
    // Repeated words count too, as the list is not reduced to distinct permissions.
    if (manifest.permissions.size() > MaxPermissions)
        return MiniAppManifestValidationError::tooManyPermissions(manifest.permissions.size(),
                                                                  MaxPermissions);
    return std::nullopt;
}

std::optional<MiniAppManifest> MiniAppManifestValidator::decodeManifest(const QByteArray &bytes,
                                                                        MiniAppError *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        MiniAppError::report(
            error,
            MiniAppError::platform(QStringLiteral("manifest.json is not valid JSON: ")
                                   + parseError.errorString()));
        return std::nullopt;
    }
    // A top-level list is valid JSON but cannot hold the fields, so it is reported as if there
    // were no manifest.
    if (document.isArray()) {
        MiniAppError::report(error, MiniAppManifestValidationError(Case::MissingManifest));
        return std::nullopt;
    }
    if (!document.isObject()) {
        MiniAppError::report(error,
                             MiniAppError::platform(
                                 QStringLiteral("manifest.json is not valid JSON: the top level is "
                                                "neither an object nor a list")));
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    if (const auto unknown = firstUnknownPermission(object)) {
        MiniAppError::report(error, MiniAppManifestValidationError::unknownPermission(*unknown));
        return std::nullopt;
    }

    MiniAppManifest manifest;
    QString failure;
    std::optional<QString> entry;
    // Each required field is read only if the one before it was found. This keeps `failure` at the
    // first problem: with both "id" and "name" missing, the message names "id".
    const auto id = requiredText(object, QStringLiteral("id"), &failure);
    const auto name = id ? requiredText(object, QStringLiteral("name"), &failure) : std::nullopt;
    const auto version
        = name ? requiredText(object, QStringLiteral("version"), &failure) : std::nullopt;
    // The && chain stops at the first field that fails, so `failure` is written at most once, and
    // the order here is the order in which problems are reported.
    const bool decoded = version
        && optionalText(object, QStringLiteral("summary"), &manifest.summary, &failure)
        && optionalText(object, QStringLiteral("icon"), &manifest.icon, &failure)
        && optionalText(object, QStringLiteral("entry"), &entry, &failure)
        && decodePermissions(object, &manifest.permissions, &failure)
        && optionalText(object, QStringLiteral("minHostVersion"), &manifest.minHostVersion,
                        &failure);
    if (!decoded) {
        MiniAppError::report(error, MiniAppError::platform(failure));
        return std::nullopt;
    }
    // `decoded` implies that version is set, which in turn needs name and id, so all three
    // optionals hold a value here.
    manifest.id = *id;
    manifest.name = *name;
    manifest.version = *version;
    // Only a missing or null entry becomes "index.html". An entry written as "" stays empty, and
    // validate() refuses it as EmptyEntry.
    manifest.entry = entry.value_or(MiniAppManifest::DefaultEntry);

    if (const auto invalid = validate(manifest)) {
        MiniAppError::report(error, *invalid);
        return std::nullopt;
    }
    return manifest;
}
