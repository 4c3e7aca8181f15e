/*
 * Maps each permission to its word in the manifest and back. fromRawValue() has no table of its
 * own: it tries each member of allCases() against rawValue(), so a new permission must be added to
 * both before its word is recognised.
 */
#include "MiniAppPermission.h"

namespace MiniAppPermissions {

QString rawValue(MiniAppPermission permission)
{
    switch (permission) {
    case MiniAppPermission::Storage:
        return QStringLiteral("storage");
    case MiniAppPermission::Network:
        return QStringLiteral("network");
    case MiniAppPermission::ClipboardRead:
        return QStringLiteral("clipboard_read");
    case MiniAppPermission::ClipboardWrite:
        return QStringLiteral("clipboard_write");
    case MiniAppPermission::Notifications:
        return QStringLiteral("notifications");
    case MiniAppPermission::Llm:
        return QStringLiteral("llm");
    }
    return {};
}

std::optional<MiniAppPermission> fromRawValue(const QString &word)
{
    for (MiniAppPermission permission : allCases()) {
        // The match is exact, with case and spaces counting: "Storage" or " storage" yields
        // nothing.
        if (rawValue(permission) == word)
            return permission;
    }
    return std::nullopt;
}

const QList<MiniAppPermission> &allCases()
{
    static const QList<MiniAppPermission> cases {
        MiniAppPermission::Storage,       MiniAppPermission::Network,
        MiniAppPermission::ClipboardRead, MiniAppPermission::ClipboardWrite,
        MiniAppPermission::Notifications, MiniAppPermission::Llm,
    };
    return cases;
}

} // namespace MiniAppPermissions
