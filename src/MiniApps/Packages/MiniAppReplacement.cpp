/*
 * Works out what differs between an installed app's manifest and an incoming one, and words it as
 * one sentence for the user. Both permission lists come from one set difference with its arguments
 * swapped, and sentence() joins them with the version change. Nothing is cached: each call
 * computes afresh from the two stored manifests.
 */
#include "MiniAppReplacement.h"

#include "MiniApps/Packages/MiniAppDisplayText.h"
#include "Platform/Text/UnicodeText.h"

#include <QStringList>

namespace {

// "A", "A and B", "A, B and C"
QString listed(const QStringList &names)
{
    // value(0) gives an empty string for an empty list, so last() below is reached only with two
    // names or more.
    if (names.size() <= 1)
        return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ")
        + names.last();
}

QList<MiniAppPermission> missingFrom(const QList<MiniAppPermission> &wanted,
                                     const QList<MiniAppPermission> &present)
{
    QList<MiniAppPermission> missing;
    // Walking allCases() instead of `wanted` fixes the order and drops repeats: {Network, Network}
    // against {Storage} gives a single Network.
    for (MiniAppPermission permission : MiniAppPermissions::allCases()) {
        if (wanted.contains(permission) && !present.contains(permission))
            missing.append(permission);
    }
    return missing;
}

} // namespace

MiniAppReplacement::MiniAppReplacement(const MiniAppManifest &installed,
                                       const MiniAppManifest &incoming)
    : m_installed(installed)
    , m_incoming(incoming)
{
}

bool MiniAppReplacement::changesVersion() const
{
    // This compares text, not numbers, so going from "1.0" to "1.0.0" counts as a change, though
    // MiniAppVersion ranks neither higher.
    return UnicodeText::trimmed(m_installed.version) != UnicodeText::trimmed(m_incoming.version);
}

QList<MiniAppPermission> MiniAppReplacement::addedPermissions() const
{
    return missingFrom(m_incoming.permissions, m_installed.permissions);
}

QList<MiniAppPermission> MiniAppReplacement::droppedPermissions() const
{
    return missingFrom(m_installed.permissions, m_incoming.permissions);
}

QString MiniAppReplacement::permissionName(MiniAppPermission permission)
{
    switch (permission) {
    case MiniAppPermission::Storage:
        return QStringLiteral("Storage");
    case MiniAppPermission::Network:
        return QStringLiteral("Network");
    case MiniAppPermission::ClipboardRead:
        return QStringLiteral("Clipboard reading");
    case MiniAppPermission::ClipboardWrite:
        return QStringLiteral("Clipboard writing");
    case MiniAppPermission::Notifications:
        return QStringLiteral("Notifications");
    case MiniAppPermission::Llm:
        return QStringLiteral("Language model");
    }
    // The switch has no default label, so a compiler can warn when a new permission has no name;
    // only a value outside the enum gets here.
    return {};
}

QString MiniAppReplacement::sentence(PackageText form) const
{
    // Names and versions come from packages and pass through this; permission names are the
    // program's own words and do not.
    const auto text = [form](const QString &fromPackage) {
        return form == PackageText::Isolated
            ? MiniAppDisplayText::isolated(fromPackage)
            : MiniAppDisplayText::withoutDirectionControls(fromPackage);
    };
    const auto names = [](const QList<MiniAppPermission> &permissions) {
        QStringList words;
        for (MiniAppPermission permission : permissions)
            words.append(permissionName(permission));
        return listed(words);
    };

    // The version always adds one entry, changed or not, so the parentheses in the sentence are
    // never empty.
    QStringList changes;
    const QString before = text(UnicodeText::trimmed(m_installed.version));
    if (changesVersion())
        changes.append(before + QStringLiteral(" → ")
                       + text(UnicodeText::trimmed(m_incoming.version)));
    else
        changes.append(QStringLiteral("same version ") + before);
    if (const auto added = addedPermissions(); !added.isEmpty())
        changes.append(QStringLiteral("adds ") + names(added));
    if (const auto dropped = droppedPermissions(); !dropped.isEmpty())
        changes.append(QStringLiteral("drops ") + names(dropped));
    return QStringLiteral("Replaces “") + text(UnicodeText::trimmed(m_installed.name))
        + QStringLiteral("” (") + changes.join(QStringLiteral("; "))
        + QStringLiteral("), keeping its saved data.");
}
