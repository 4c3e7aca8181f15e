#pragma once

#include "MiniApps/Packages/MiniAppError.h"
#include "MiniApps/Packages/MiniAppManifest.h"

#include <QByteArray>
#include <optional>

// Reads and checks manifest.json. Every path that reads a manifest goes through
// decodeManifest(), so the installed apps, the previews and the seeding agree on what is valid.
class MiniAppManifestValidator
{
public:
    MiniAppManifestValidator() = delete;

    // The longest text each field may hold, in characters, as written. A name fits a row and a
    // summary a few lines: what an app shows of itself is drawn quickly and whole, and a package
    // cannot keep the island busy laying out text nobody can read. The id as written may carry
    // spaces around the id proper, which the id pattern bounds.
    static constexpr qsizetype MaxIdLength = 256;
    static constexpr qsizetype MaxNameLength = 100;
    static constexpr qsizetype MaxVersionLength = 64;
    static constexpr qsizetype MaxSummaryLength = 500;
    static constexpr qsizetype MaxIconLength = 128;
    static constexpr qsizetype MaxEntryLength = 512;
    static constexpr qsizetype MaxMinHostVersionLength = 64;
    // There are six permissions; a longer list is no manifest a person wrote.
    static constexpr qsizetype MaxPermissions = 32;

    // The manifest in `bytes`, or nothing with the reason in `error`: the JSON reader's or the
    // field decoder's text, missingManifest for a top level that is not an object, an unknown
    // permission word, or one of validate()'s failures.
    static std::optional<MiniAppManifest> decodeManifest(const QByteArray &bytes,
                                                         MiniAppError *error = nullptr);
    // The first rule the record breaks, each tested on a trimmed copy, then the bounds on the
    // fields as written; nothing when it is valid.
    static std::optional<MiniAppManifestValidationError> validate(const MiniAppManifest &manifest);
    // Whether a trimmed id may name an app (and so a folder and a storage file).
    static bool isValidId(const QString &trimmedId);
};
