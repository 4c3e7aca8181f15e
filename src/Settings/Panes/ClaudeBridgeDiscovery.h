#pragma once

#include <QByteArray>
#include <QString>

// Whether the gateway's discovery file says the desktop assistant can reach the program: the
// file "claude-bridge.json" in the data folder is present and holds the gateway's session, a
// JSON object with `host` (text), `port` (a whole number from 0 to 65535), `token` (text) and
// `updatedAt` (an ISO-8601 date and time). Nothing of it is shown; how old it is does not matter.
namespace ClaudeBridgeDiscovery {

// The file is present and well formed (also false when it cannot be read).
bool isReady(const QString &path);
bool isWellFormed(const QByteArray &bytes);

} // namespace ClaudeBridgeDiscovery
