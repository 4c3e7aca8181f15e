/*
 * Derives the shown and exported forms of a manifest from its fields, and a hash for using it as a
 * key. Both JSON forms share one conversion of permissions into words, and text shown to the user
 * passes through the direction control filter first.
 */
#include "MiniAppManifest.h"

#include "MiniApps/Packages/MiniAppDisplayText.h"
#include "Platform/Text/UnicodeText.h"

#include <QHash>
#include <QJsonArray>

QString MiniAppManifest::trimmedId() const
{
    return UnicodeText::trimmed(id);
}

QString MiniAppManifest::displaySummary() const
{
    // Controls go before trimming, so a summary of just controls and spaces ends up empty and gets
    // the fallback sentence.
    const QString shown = UnicodeText::trimmed(
        MiniAppDisplayText::withoutDirectionControls(summary.value_or(QString())));
    if (!shown.isEmpty())
        return shown;
    // the name set apart from the sentence around it, whatever script or controls it holds
    return QStringLiteral("Adds ") + MiniAppDisplayText::isolated(name)
        + QStringLiteral(" to your island.");
}

bool MiniAppManifest::hasPermission(MiniAppPermission permission) const
{
    return permissions.contains(permission);
}

namespace {

QJsonArray permissionWords(const QList<MiniAppPermission> &permissions)
{
    QJsonArray words;
    for (MiniAppPermission permission : permissions)
        words.append(MiniAppPermissions::rawValue(permission));
    return words;
}

} // namespace

QJsonObject MiniAppManifest::toJson() const
{
    const QJsonArray words = permissionWords(permissions);
    QJsonObject object {{QStringLiteral("id"), id},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("version"), version},
                        {QStringLiteral("entry"), entry},
                        {QStringLiteral("permissions"), words}};
    // Optional fields are written only when set, which keeps a missing summary distinct from an
    // empty one.
    if (summary)
        object.insert(QStringLiteral("summary"), *summary);
    if (icon)
        object.insert(QStringLiteral("icon"), *icon);
    if (minHostVersion)
        object.insert(QStringLiteral("minHostVersion"), *minHostVersion);
    return object;
}

QJsonObject MiniAppManifest::listingJson() const
{
    // The id is trimmed here, while toJson writes it as it was read.
    return {{QStringLiteral("id"), trimmedId()},
            {QStringLiteral("name"), name},
            {QStringLiteral("version"), version},
            {QStringLiteral("permissions"), permissionWords(permissions)}};
}

// Equal manifests must hash alike, so a field hashed here must also take part in equality. A
// missing optional hashes like an empty text, which costs no more than a collision. Permissions
// are combined in list order, so the same ones in another order generally give another hash.
size_t qHash(const MiniAppManifest &manifest, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, manifest.id);
    seed = combine(seed, manifest.name);
    seed = combine(seed, manifest.version);
    seed = combine(seed, manifest.summary.value_or(QString()));
    seed = combine(seed, manifest.icon.value_or(QString()));
    seed = combine(seed, manifest.entry);
    for (MiniAppPermission permission : manifest.permissions)
        seed = combine(seed, int(permission));
    return combine(seed, manifest.minHostVersion.value_or(QString()));
}
