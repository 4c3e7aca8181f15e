#pragma once

#include "MiniApps/Packages/MiniAppManifest.h"

#include <QString>

// One installed app: the manifest read from the installed copy and that copy's folder.
struct InstalledMiniApp
{
    MiniAppManifest manifest;
    QString directoryPath;

    // The trimmed manifest id, the key of everything kept about the app.
    QString id() const { return manifest.trimmedId(); }

    friend bool operator==(const InstalledMiniApp &, const InstalledMiniApp &) = default;
};
