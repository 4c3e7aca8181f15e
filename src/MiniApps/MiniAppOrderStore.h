#pragma once

#include "MiniApps/Packages/InstalledMiniApp.h"

#include <QList>
#include <QStringList>

class Defaults;

// The user's order of the apps list, kept in the defaults under "miniApp.list.order".
class MiniAppOrderStore
{
public:
    MiniAppOrderStore() = delete;

    static inline const QString OrderKey = QStringLiteral("miniApp.list.order");
    // The radio example comes first among the apps the saved order does not place.
    static inline const QString RadioAppId = QStringLiteral("app.brimlet.examples.mossgrove-radio");

    // The apps in list order: those the saved order places, in that order, then the others
    // (radio first, then by name, case-insensitive, ties in the given order). Saves the result's
    // ids when they differ from the saved order. An id given twice keeps its first app.
    static QList<InstalledMiniApp> sorted(const QList<InstalledMiniApp> &apps);
    // Drops the id from the saved order; the list is written also when nothing was dropped.
    static void remove(const QString &id);
    static void save(const QStringList &ids);
    static QStringList savedOrder();

    // A list of texts stored under `key`; a missing key or any other value reads as empty.
    static QStringList readIdList(const Defaults &defaults, const QString &key);
};
