#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

// The gateway's discovery file, claude-bridge.json: how the desktop assistant's extension (and
// the settings window) learns the port and token of the running gateway. One JSON object with
// "host", "port", "token" and "updatedAt", pretty-printed with its keys sorted. It holds the
// token, so it is the user's alone: 0600 in a 0700 folder.
struct MiniAppBridgeSession
{
    static inline const QString Host = QStringLiteral("127.0.0.1");

    quint16 port = 0;
    QString token;
    QString host = Host;
    QDateTime updatedAt; // UTC, whole seconds

    // The four members, "updatedAt" as ISO-8601 UTC without fractions (2026-05-04T09:15:30Z).
    QByteArray toJson() const;
    // All four members with their types are required; other members are ignored.
    static std::optional<MiniAppBridgeSession> fromJson(const QByteArray &bytes);

    // Nothing for a missing or unreadable file or one that does not decode.
    static std::optional<MiniAppBridgeSession> read(const QString &path);
    // Replaces the file atomically, owner-only from its first byte, in an owner-only folder. A
    // link in its place is removed first, never written through. The error text on failure.
    std::optional<QString> write(const QString &path) const;
    // Removes the file only while it still announces this session (its port and token), so a
    // gateway never removes the file of another one.
    bool clearIfOwned(const QString &path) const;

    // Whether a gateway answers a health request at this session's port with its token, within
    // `timeout`: the gateway's own health reply, or its 503 while its island is not up. Another
    // server at that port, whatever it answers, is no gateway. Blocks the calling thread.
    bool isAnswering(std::chrono::milliseconds timeout) const;

    friend bool operator==(const MiniAppBridgeSession &, const MiniAppBridgeSession &) = default;
};
