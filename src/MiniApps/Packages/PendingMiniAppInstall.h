#pragma once

#include "MiniApps/Packages/MiniAppManifest.h"

#include <QString>

// A proposed package, read and checked, waiting for the user's Install on the apps screen.
struct PendingMiniAppInstall
{
    QString packagePath; // the package folder, copied on confirmation
    MiniAppManifest manifest;
    bool isDemo = false;

    QString id() const { return manifest.trimmedId(); }

    friend bool operator==(const PendingMiniAppInstall &, const PendingMiniAppInstall &) = default;
};
