/*
 * Merges the saved order with the apps it is given and writes the merged order back, so the stored
 * list follows the apps passed in. With "c, x, a" saved and the apps a, b, c, the result is c, a,
 * b, and that is what is stored. Reading is strict about types, and whatever it rejects counts as
 * no saved order.
 */
#include "MiniAppOrderStore.h"

#include "Platform/Files/Defaults.h"
#include "Platform/Text/UnicodeText.h"

#include <QCollator>
#include <QSet>
#include <algorithm>

QStringList MiniAppOrderStore::readIdList(const Defaults &defaults, const QString &key)
{
    const QVariant value = defaults.value(key);
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return {};
    QStringList ids;
    for (const QVariant &item : value.toList()) {
        // One item that is not a string rejects the whole list, so a partly readable order is
        // never used.
        if (item.typeId() != QMetaType::QString)
            return {};
        ids.append(item.toString());
    }
    return ids;
}

QStringList MiniAppOrderStore::savedOrder()
{
    return readIdList(Defaults::shared(), OrderKey);
}

void MiniAppOrderStore::save(const QStringList &ids)
{
    Defaults::shared().setValue(OrderKey, ids);
}

void MiniAppOrderStore::remove(const QString &id)
{
    QStringList order = savedOrder();
    // Repeated entries go as well. Only the argument is trimmed; the saved ids are compared as
    // they stand.
    order.removeAll(UnicodeText::trimmed(id));
    save(order);
}

QList<InstalledMiniApp> MiniAppOrderStore::sorted(const QList<InstalledMiniApp> &apps)
{
    QHash<QString, qsizetype> firstIndex;
    // The minimum keeps the earlier index when an id returns: for a, b, a the third step stores
    // min(0, 2) = 0.
    for (qsizetype i = 0; i < apps.size(); ++i)
        firstIndex.insert(apps.at(i).id(), std::min(firstIndex.value(apps.at(i).id(), i), i));

    const QStringList saved = savedOrder();
    QList<InstalledMiniApp> result;
    QSet<QString> placed;
    for (const QString &id : saved) {
        // Skips saved ids that no given app has, and repeats within the saved list.
        const auto it = firstIndex.constFind(id);
        if (it == firstIndex.constEnd() || placed.contains(id))
            continue;
        placed.insert(id);
        result.append(apps.at(*it));
    }

    QList<InstalledMiniApp> others;
    for (qsizetype i = 0; i < apps.size(); ++i) {
        const QString id = apps.at(i).id();
        // Leaves out apps already placed and later copies of an id, so each id appears once in the
        // result.
        if (placed.contains(id) || firstIndex.value(id) != i)
            continue;
        others.append(apps.at(i));
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(others.begin(), others.end(),
                     [&collator](const InstalledMiniApp &a, const InstalledMiniApp &b) {
                         const bool aRadio = a.id() == RadioAppId;
                         const bool bRadio = b.id() == RadioAppId;
                         // Two radio entries compare as equal, which keeps this a strict ordering,
                         // as the sort requires.
                         if (aRadio || bRadio)
                             return aRadio && !bRadio;
                         return collator.compare(a.manifest.name, b.manifest.name) < 0;
                     });
    result.append(others);

    QStringList ids;
    for (const InstalledMiniApp &app : std::as_const(result))
        ids.append(app.id());
    // Saved ids without a given app are lost here, so callers have to pass the full list: an empty
    // one would erase the saved order.
    if (ids != saved)
        save(ids);
    return result;
}
