/*
 * Flattens apps, pending installs and activities into maps of plain values for the views. The
 * functions build on one another: a list of apps and a pending install both go through app(), and
 * icons of apps and activities go through iconName(). The key strings are the contract with the
 * readers, so renaming one here leaves them with empty values.
 */
#include "MiniAppViewData.h"

#include "Chrome/Drawing/IslandIcons.h"
#include "MiniApps/Packages/MiniAppDisplayText.h"
#include "MiniApps/Packages/MiniAppIcon.h"
#include "MiniApps/Packages/MiniAppPermission.h"

QString MiniAppViewData::iconName(const std::optional<QString> &icon)
{
    const QString name = MiniAppIcon::systemName(icon);
    // A name that IslandIcons does not have is replaced by the default symbol.
    return IslandIcons::has(name) ? name : MiniAppIcon::DefaultSymbol;
}

QVariantMap MiniAppViewData::app(const InstalledMiniApp &app)
{
    QStringList permissions;
    for (MiniAppPermission permission : app.manifest.permissions)
        permissions.append(MiniAppPermissions::rawValue(permission));
    return {
        {QStringLiteral("id"), app.id()},
        {QStringLiteral("name"), MiniAppDisplayText::withoutDirectionControls(app.manifest.name)},
        {QStringLiteral("version"), app.manifest.version},
        {QStringLiteral("icon"), iconName(app.manifest.icon)},
        {QStringLiteral("summary"), app.manifest.displaySummary()},
        {QStringLiteral("entry"), app.manifest.entry},
        {QStringLiteral("folder"), app.directoryPath},
        {QStringLiteral("permissions"), permissions},
    };
}

QVariantMap MiniAppViewData::pendingInstall(const PendingMiniAppInstall &pending)
{
    // The pending package is dressed up as an installed app to reuse app(), so its "folder" is the
    // package path.
    QVariantMap shown = app(InstalledMiniApp {pending.manifest, pending.packagePath});
    const std::optional<MiniAppReplacement> replacement = pending.replacement();
    // The key is present even when nothing is replaced, with an empty text.
    shown.insert(QStringLiteral("replaces"), replacement ? replacement->sentence() : QString());
    return shown;
}

QVariantList MiniAppViewData::apps(const QList<InstalledMiniApp> &apps)
{
    QVariantList list;
    list.reserve(apps.size());
    // A loop variable called app would hide the function called in the body.
    for (const InstalledMiniApp &a : apps)
        list.append(app(a));
    return list;
}

QVariantMap MiniAppViewData::activity(const MiniAppActivity &activity, const QDateTime &now)
{
    // Depends on `now`, so the same activity can give a different map a second later, which is
    // what makes ActivityStripModel redraw its row.
    const QString detail = activity.displayDetail(now);
    const bool media = activity.kind == MiniAppActivity::Kind::Media;
    // The keys have to match roleKeys in ActivityStripModel, which looks its roles up by these
    // names. "subtitle" repeats the detail and takes the fallback when that is empty, whatever the
    // activity's kind.
    return {
        {QStringLiteral("key"), activity.id()},
        {QStringLiteral("appId"), activity.appId},
        {QStringLiteral("activityId"), activity.activityId},
        {QStringLiteral("title"), activity.title},
        {QStringLiteral("detail"), detail},
        {QStringLiteral("subtitle"), detail.isEmpty() ? MediaFallbackSubtitle : detail},
        {QStringLiteral("icon"), iconName(activity.icon)},
        {QStringLiteral("artworkUrl"),
         activity.artworkURL ? activity.artworkURL->toString(QUrl::FullyEncoded) : QString()},
        {QStringLiteral("media"), media},
        {QStringLiteral("playing"), activity.isPlaying},
    };
}
