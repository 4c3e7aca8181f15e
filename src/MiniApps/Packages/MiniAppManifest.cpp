#include "MiniAppManifest.h"

#include "Platform/Text/UnicodeText.h"

#include <QHash>
#include <QJsonArray>

QString MiniAppManifest::trimmedId() const
{
    return UnicodeText::trimmed(id);
}

QString MiniAppManifest::displaySummary() const
{
    const QString trimmed = UnicodeText::trimmed(summary.value_or(QString()));
    if (!trimmed.isEmpty())
        return trimmed;
    return QStringLiteral("Adds ") + name + QStringLiteral(" to your island.");
}

bool MiniAppManifest::hasPermission(MiniAppPermission permission) const
{
    return permissions.contains(permission);
}

QJsonObject MiniAppManifest::toJson() const
{
    QJsonArray words;
    for (MiniAppPermission permission : permissions)
        words.append(MiniAppPermissions::rawValue(permission));
    QJsonObject object {{QStringLiteral("id"), id},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("version"), version},
                        {QStringLiteral("entry"), entry},
                        {QStringLiteral("permissions"), words}};
    if (summary)
        object.insert(QStringLiteral("summary"), *summary);
    if (icon)
        object.insert(QStringLiteral("icon"), *icon);
    if (minHostVersion)
        object.insert(QStringLiteral("minHostVersion"), *minHostVersion);
    return object;
}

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
