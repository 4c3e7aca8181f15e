/*
 * Builds the errors that tell why a manifest or package was refused, and turns them into one line
 * of English. The factories store a case plus whichever of text, amount and limit it needs, and
 * description() joins those parts with fixed words. Ids and permission words go through shown(),
 * and numbers through plain().
 */
#include "MiniAppManifestValidationError.h"

#include "MiniApps/Packages/MiniAppDisplayText.h"

namespace {

// Integers in plain decimal without grouping, whatever the locale.
QString plain(qint64 value)
{
    // QByteArray::number() writes plain ASCII digits in base 10, so 5242880 stays "5242880" and
    // Latin-1 is enough to convert it.
    return QString::fromLatin1(QByteArray::number(value));
}

// The part of a refused text a description repeats: an id or a word of any length may be sent,
// and the reason goes to the status line and back to the sender.
QString shown(const QString &text)
{
    constexpr qsizetype ShownCharacters = 128;
    return MiniAppDisplayText::clipped(text, ShownCharacters);
}

} // namespace

// The header defaults amount and limit to 0, so the cases that don't use them hold equal values
// there and operator== still compares such errors correctly.
MiniAppManifestValidationError::MiniAppManifestValidationError(Case kind, const QString &text,
                                                               qint64 amount, qint64 limit)
    : m_case(kind)
    , m_text(text)
    , m_amount(amount)
    , m_limit(limit)
{
}

MiniAppManifestValidationError MiniAppManifestValidationError::invalidId(const QString &trimmedId)
{
    // The id is kept at full length. Clipping happens only in description(), so text() and
    // operator== see the whole value.
    return {Case::InvalidId, trimmedId};
}

MiniAppManifestValidationError
MiniAppManifestValidationError::unknownPermission(const QString &word)
{
    return {Case::UnknownPermission, word};
}

MiniAppManifestValidationError MiniAppManifestValidationError::packageTooLarge(qint64 bytes,
                                                                               qint64 limit)
{
    return {Case::PackageTooLarge, {}, bytes, limit};
}

MiniAppManifestValidationError
MiniAppManifestValidationError::missingEntryFile(const QString &entry)
{
    return {Case::MissingEntryFile, entry};
}

MiniAppManifestValidationError MiniAppManifestValidationError::linkInPackage(const QString &path)
{
    return {Case::LinkInPackage, path};
}

MiniAppManifestValidationError MiniAppManifestValidationError::tooManyEntries(qint64 limit)
{
    // Only the bound is stored: the walk stops at the first entry past it, so the real number of
    // entries is not known.
    return {Case::TooManyEntries, {}, 0, limit};
}

MiniAppManifestValidationError MiniAppManifestValidationError::tooDeep(qint64 limit)
{
    return {Case::TooDeep, {}, 0, limit};
}

MiniAppManifestValidationError
MiniAppManifestValidationError::textTooLong(const QString &field, qint64 length, qint64 limit)
{
    return {Case::TextTooLong, field, length, limit};
}

MiniAppManifestValidationError MiniAppManifestValidationError::tooManyPermissions(qint64 count,
                                                                                  qint64 limit)
{
    return {Case::TooManyPermissions, {}, count, limit};
}

QString MiniAppManifestValidationError::description() const
{
    // There is no default label, so a compiler with switch warnings on can point out a newly added
    // Case that has no text here. The empty return after the switch serves values outside the
    // enumerators.
    switch (m_case) {
    case Case::InvalidId:
        return QStringLiteral("manifest.id is invalid: ") + shown(m_text);
    case Case::UnknownPermission:
        return QStringLiteral("Unknown permission: ") + shown(m_text);
    case Case::PackageTooLarge:
        return QStringLiteral("Package is too large (") + plain(m_amount)
            + QStringLiteral(" bytes, limit ") + plain(m_limit) + QStringLiteral(")");
    case Case::MissingEntryFile:
        return QStringLiteral("Entry file missing: ") + m_text;
    case Case::EmptyId:
        return QStringLiteral("manifest.id is required");
    case Case::EmptyName:
        return QStringLiteral("manifest.name is required");
    case Case::EmptyVersion:
        return QStringLiteral("manifest.version is required");
    case Case::EmptyEntry:
        return QStringLiteral("manifest.entry is empty");
    case Case::MissingManifest:
        return QStringLiteral("manifest.json not found");
    case Case::LinkInPackage:
        return QStringLiteral("Package holds a link or special file: ") + m_text;
    case Case::PackageInsideStore:
        return QStringLiteral("Package folder overlaps the installed apps folder");
    case Case::TooManyEntries:
        return QStringLiteral("Package has too many files (limit ") + plain(m_limit)
            + QStringLiteral(")");
    case Case::TooDeep:
        return QStringLiteral("Package folders are nested too deeply (limit ") + plain(m_limit)
            + QStringLiteral(")");
    case Case::TextTooLong:
        // The text is the field's key, not its content: textTooLong("name", 130, 100) reads
        // "manifest.name is too long (130 characters, limit 100)".
        return QStringLiteral("manifest.") + m_text + QStringLiteral(" is too long (")
            + plain(m_amount) + QStringLiteral(" characters, limit ") + plain(m_limit)
            + QStringLiteral(")");
    case Case::TooManyPermissions:
        return QStringLiteral("manifest.permissions lists too many words (") + plain(m_amount)
            + QStringLiteral(", limit ") + plain(m_limit) + QStringLiteral(")");
    }
    return {};
}
