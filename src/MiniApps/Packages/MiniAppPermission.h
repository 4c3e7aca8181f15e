#pragma once

#include <QList>
#include <QString>
#include <optional>

// What a mini-app page may use through the bridge; a manifest lists the words it needs.
enum class MiniAppPermission {
    Storage,
    Network,
    ClipboardRead,
    ClipboardWrite,
    Notifications,
    Llm,
};

namespace MiniAppPermissions {

// The word a manifest and the gateway's app list use ("clipboard_read", …).
QString rawValue(MiniAppPermission permission);
// Exact, case-sensitive match of a manifest word; nothing for an unknown one.
std::optional<MiniAppPermission> fromRawValue(const QString &word);
// Every case, in the order manifests and lists show them.
const QList<MiniAppPermission> &allCases();

} // namespace MiniAppPermissions
