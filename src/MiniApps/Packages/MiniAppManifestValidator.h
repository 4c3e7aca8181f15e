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

    // The manifest in `bytes`, or nothing with the reason in `error`: the JSON reader's or the
    // field decoder's text, missingManifest for a top level that is not an object, an unknown
    // permission word, or one of validate()'s failures.
    static std::optional<MiniAppManifest> decodeManifest(const QByteArray &bytes,
                                                         MiniAppError *error = nullptr);
    // The first rule the record breaks, each tested on a trimmed copy; nothing when it is valid.
    static std::optional<MiniAppManifestValidationError> validate(const MiniAppManifest &manifest);
    // Whether a trimmed id may name an app (and so a folder and a storage file).
    static bool isValidId(const QString &trimmedId);
};
