#pragma once

#include "MiniApps/Activities/MiniAppActivity.h"
#include "MiniApps/Packages/InstalledMiniApp.h"
#include "MiniApps/Packages/PendingMiniAppInstall.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

// What the mini-app views show of an app and of a live activity, as the plain maps QML binds to.
class MiniAppViewData
{
public:
    MiniAppViewData() = delete;

    // The icon drawn for a manifest's or an activity's icon text: the symbol it names when the
    // island has a picture of it, else the default symbol (an unknown name never shows a blank).
    static QString iconName(const std::optional<QString> &icon);

    // {id, name, version, icon, summary, entry, folder, permissions}; the name and summary
    // without direction controls (MiniAppDisplayText).
    static QVariantMap app(const InstalledMiniApp &app);
    // The proposed app as app() gives it (its folder the proposed one), with "replaces": the
    // sentence naming the installed app it replaces and what changes, or empty.
    static QVariantMap pendingInstall(const PendingMiniAppInstall &pending);
    static QVariantList apps(const QList<InstalledMiniApp> &apps);

    // {key, appId, activityId, title, detail, subtitle, icon, artworkUrl, media, playing}; the
    // detail is the countdown or trimmed detail at `now`, the subtitle a media row's second line.
    static QVariantMap activity(const MiniAppActivity &activity, const QDateTime &now);
    // A media row's second line when the activity names no track.
    static inline const QString MediaFallbackSubtitle = QStringLiteral("Mossgrove");
};
