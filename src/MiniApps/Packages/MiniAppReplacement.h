#pragma once

#include "MiniApps/Packages/MiniAppManifest.h"

#include <QList>
#include <QString>

// What installing a package changes about the installed app of the same id: the package takes
// its place, its pin and its saved data, so the user is told which app goes (by the name it has
// now, whatever the package calls itself) and what changes, before anything is installed.
class MiniAppReplacement
{
public:
    MiniAppReplacement(const MiniAppManifest &installed, const MiniAppManifest &incoming);

    const MiniAppManifest &installed() const { return m_installed; }
    const MiniAppManifest &incoming() const { return m_incoming; }
    bool changesVersion() const;
    // The permissions the package asks for that the installed app has not, and the other way
    // round, each once, in the order of MiniAppPermissions::allCases().
    QList<MiniAppPermission> addedPermissions() const;
    QList<MiniAppPermission> droppedPermissions() const;

    // "Replaces “Notepad” (1.0 → 2.0; adds Network), keeping its saved data." The package's
    // texts are isolated for the island's views, or only cleared of direction controls for the
    // gateway's answer.
    enum class PackageText { Isolated, Plain };
    QString sentence(PackageText form = PackageText::Isolated) const;

    // The user-facing name of a permission, as the prompt lists it.
    static QString permissionName(MiniAppPermission permission);

    friend bool operator==(const MiniAppReplacement &, const MiniAppReplacement &) = default;

private:
    MiniAppManifest m_installed;
    MiniAppManifest m_incoming;
};
