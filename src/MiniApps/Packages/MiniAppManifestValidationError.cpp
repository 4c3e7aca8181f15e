#include "MiniAppManifestValidationError.h"

namespace {

// Integers in plain decimal without grouping, whatever the locale.
QString plain(qint64 value)
{
    return QString::fromLatin1(QByteArray::number(value));
}

} // namespace

MiniAppManifestValidationError::MiniAppManifestValidationError(Case kind, const QString &text,
                                                               qint64 bytes, qint64 limit)
    : m_case(kind)
    , m_text(text)
    , m_bytes(bytes)
    , m_limit(limit)
{
}

MiniAppManifestValidationError MiniAppManifestValidationError::invalidId(const QString &trimmedId)
{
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
    return {Case::TooManyEntries, {}, 0, limit};
}

MiniAppManifestValidationError MiniAppManifestValidationError::tooDeep(qint64 limit)
{
    return {Case::TooDeep, {}, 0, limit};
}

QString MiniAppManifestValidationError::description() const
{
    switch (m_case) {
    case Case::InvalidId:
        return QStringLiteral("manifest.id is invalid: ") + m_text;
    case Case::UnknownPermission:
        return QStringLiteral("Unknown permission: ") + m_text;
    case Case::PackageTooLarge:
        return QStringLiteral("Package is too large (") + plain(m_bytes)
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
    }
    return {};
}
