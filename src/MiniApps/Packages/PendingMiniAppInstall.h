#pragma once

#include "MiniApps/Packages/MiniAppManifest.h"
#include "MiniApps/Packages/MiniAppReplacement.h"

#include <QString>
#include <optional>

// A proposed package, copied and checked, waiting for the user's Install on the apps screen.
// What Install installs is the copy, so it is what the prompt shows whatever happens to the
// proposed folder meanwhile (MiniAppStore::stage).
struct PendingMiniAppInstall
{
    QString packagePath; // the proposed package folder
    MiniAppManifest manifest; // read from the copy
    bool isDemo = false;
    QString stagedPath; // the copy, in the store's private staging folder
    // the installed app of the same id at the time of the proposal, which Install replaces
    std::optional<MiniAppManifest> replacedManifest;

    QString id() const { return manifest.trimmedId(); }
    std::optional<MiniAppReplacement> replacement() const
    {
        if (!replacedManifest)
            return std::nullopt;
        return MiniAppReplacement(*replacedManifest, manifest);
    }

    friend bool operator==(const PendingMiniAppInstall &, const PendingMiniAppInstall &) = default;
};
