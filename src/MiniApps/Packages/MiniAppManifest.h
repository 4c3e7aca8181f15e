#pragma once

#include "MiniApps/Packages/MiniAppPermission.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// A mini-app's manifest.json as written. The validator checks trimmed copies of the texts but
// the record keeps them exactly as the file has them.
struct MiniAppManifest
{
    static inline const QString DefaultEntry = QStringLiteral("index.html");

    QString id;
    QString name;
    QString version;
    std::optional<QString> summary;
    std::optional<QString> icon;
    QString entry = DefaultEntry;
    QList<MiniAppPermission> permissions;
    std::optional<QString> minHostVersion;

    // The id trimmed of white space and line breaks: the key of everything kept about the app
    // (its folder, storage file, pin and place in the list).
    QString trimmedId() const;
    // The trimmed summary, or "Adds <name> to your island." when there is none, the name
    // isolated from the sentence; direction controls of the package's text are left out either
    // way (MiniAppDisplayText).
    QString displaySummary() const;
    bool hasPermission(MiniAppPermission permission) const;

    // Absent optional values are left out; entry and permissions are always written.
    QJsonObject toJson() const;
    // The app as the gateway lists it: "id" (trimmed), "name", "version" and "permissions"
    // (the permission words in manifest order).
    QJsonObject listingJson() const;

    friend bool operator==(const MiniAppManifest &, const MiniAppManifest &) = default;
};

size_t qHash(const MiniAppManifest &manifest, size_t seed = 0);
