#pragma once

#include <QString>

// Why a manifest or a package folder was refused. The description is the text the apps screen
// shows in its status line.
class MiniAppManifestValidationError
{
public:
    enum class Case {
        InvalidId, // text: the trimmed id
        UnknownPermission, // text: the permission word as written
        PackageTooLarge, // bytes, limit
        MissingEntryFile, // text: the entry as written
        EmptyId,
        EmptyName,
        EmptyVersion,
        EmptyEntry,
        MissingManifest,
        // A package must hold only regular files and folders, so nothing it installs can point
        // outside the app's folder. text: the offending path inside the package.
        LinkInPackage,
        // The source overlaps the folder of installed apps (it is an installed app, or holds
        // them): installing it would delete or copy into the source itself.
        PackageInsideStore,
        // Bounds on what a walk of the package visits. limit: the bound.
        TooManyEntries,
        TooDeep,
        // A text field longer than its bound. text: the field's key; amount: its length in
        // characters; limit: the bound.
        TextTooLong,
        // More permission words than any app needs. amount: how many; limit: the bound.
        TooManyPermissions,
    };

    static MiniAppManifestValidationError invalidId(const QString &trimmedId);
    static MiniAppManifestValidationError unknownPermission(const QString &word);
    static MiniAppManifestValidationError packageTooLarge(qint64 bytes, qint64 limit);
    static MiniAppManifestValidationError missingEntryFile(const QString &entry);
    static MiniAppManifestValidationError linkInPackage(const QString &path);
    static MiniAppManifestValidationError tooManyEntries(qint64 limit);
    static MiniAppManifestValidationError tooDeep(qint64 limit);
    static MiniAppManifestValidationError textTooLong(const QString &field, qint64 length,
                                                      qint64 limit);
    static MiniAppManifestValidationError tooManyPermissions(qint64 count, qint64 limit);
    MiniAppManifestValidationError(Case kind = Case::MissingManifest)
        : m_case(kind)
    {
    }

    Case kind() const { return m_case; }
    const QString &text() const { return m_text; }
    // bytes of a package too large, characters of a text too long, words of a permission list
    qint64 amount() const { return m_amount; }
    qint64 limit() const { return m_limit; }
    QString description() const;

    friend bool operator==(const MiniAppManifestValidationError &,
                           const MiniAppManifestValidationError &)
        = default;

private:
    MiniAppManifestValidationError(Case kind, const QString &text, qint64 amount = 0,
                                   qint64 limit = 0);

    Case m_case;
    QString m_text;
    qint64 m_amount = 0;
    qint64 m_limit = 0;
};
