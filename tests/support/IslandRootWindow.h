#pragma once

// The island's root view as the program shows it, in a window of its own, for tests that drive
// the island's screens through its view-model and look for the items they show.

#include "Notch/Controller/NotchViewModel.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <functional>
#include <memory>

namespace IslandTest {

// The root item around the island's view: nothing behind it.
inline constexpr const char *bareIslandRoot
    = "import QtQuick\nimport Brimlet.Notch.Controller\nimport Brimlet.Notch.Views\n"
      "Item { required property NotchViewModel vm\n"
      "  NotchRootView { anchors.fill: parent; vm: parent.vm } }\n";

// Makes `rootQml` (an item with a required `vm` property holding a NotchRootView) for `vm` in
// `engine` and shows it in a new window of `size` points, or returns null with the reason logged.
// The caller waits for the window to be active.
inline std::unique_ptr<QQuickWindow> showIsland(QQmlEngine &engine, NotchViewModel *vm,
                                                const QSize &size,
                                                const QByteArray &rootQml = bareIslandRoot)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(rootQml, QUrl());
    auto *root = qobject_cast<QQuickItem *>(
        component.createWithInitialProperties({{QStringLiteral("vm"), QVariant::fromValue(vm)}}));
    if (!root) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    auto window = std::make_unique<QQuickWindow>();
    window->resize(size);
    root->setParentItem(window->contentItem());
    root->setParent(window.get());
    root->setSize(size);
    window->show();
    window->requestActivate();
    return window;
}

// Whether `item` is of the QML type `typeName` (the engine names a QML type's class after it, or
// after it and a suffix).
inline bool isA(const QQuickItem *item, const QString &typeName)
{
    const QString name = QString::fromLatin1(item->metaObject()->className());
    return name == typeName || name.startsWith(typeName + QLatin1Char('_'));
}

// Whether `item` is a row a list view keeps aside to reuse: visible, but not drawn, and the row of
// none of the view's rows (its index -1).
inline bool isPooledRow(const QQuickItem *item)
{
    const QQuickItem *content = item->parentItem();
    const QQuickItem *view = content ? content->parentItem() : nullptr;
    if (!view || !view->inherits("QQuickItemView"))
        return false;
    const QVariant index = item->property("index");
    return index.isValid() && index.toInt() < 0;
}

// The visible items of `typeName` below `root` (itself included) that `match` accepts, depth
// first; the rows a list view keeps aside to reuse are not among them.
inline QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &typeName,
                                        const std::function<bool(QQuickItem *)> &match = {})
{
    QList<QQuickItem *> found;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
        if (!at->isVisible() || isPooledRow(at))
            return;
        if (isA(at, typeName) && (!match || match(at)))
            found.append(at);
        for (QQuickItem *child : at->childItems())
            walk(child);
    };
    walk(root);
    return found;
}

} // namespace IslandTest
