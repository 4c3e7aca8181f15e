#pragma once

// What the mini-app tests share: the data folders and user defaults in a temporary folder (the
// island tests' sandbox), and small builders of package folders.

#include "IslandTestSupport.h"
#include "Notch/Controller/NotchViewModel.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <sys/stat.h>

namespace MiniAppTest {

using Sandbox = IslandTest::StorageSandbox;

// Every item drawn under `root` (the screens of the island's root view are made by loaders).
inline QList<QQuickItem *> itemsUnder(QObject *root)
{
    QList<QQuickItem *> items;
    QList<QQuickItem *> pending {qobject_cast<QQuickItem *>(root)};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        if (!item)
            continue;
        items.append(item);
        pending += item->childItems();
    }
    return items;
}

// A window for the island's views, of that size, shown (a test waits for it to be exposed).
inline std::unique_ptr<QQuickView> islandWindow(QSize size)
{
    auto window = std::make_unique<QQuickView>();
    window->engine()->addImportPath(QStringLiteral("qrc:/"));
    window->resize(size);
    window->show();
    return window;
}

// The island's root view over `vm`, filling `window` (null, with the reason in the log, when it
// could not be made).
inline std::unique_ptr<QQuickItem> islandRoot(QQuickView &window, NotchViewModel &vm)
{
    QQmlComponent component(window.engine());
    component.setData("import QtQuick\nimport Brimlet.Notch.Views\nNotchRootView {}", QUrl());
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(
        component.createWithInitialProperties({{"vm", QVariant::fromValue(&vm)}})));
    if (!root) {
        qWarning() << component.errorString();
        return root;
    }
    root->setParentItem(window.contentItem());
    root->setSize(window.size());
    return root;
}

// The app page shown under `root` once it has loaded, or null.
inline QObject *loadedPageIn(QObject *root)
{
    for (QQuickItem *item : itemsUnder(root)) {
        if (QByteArray(item->metaObject()->className()) != "MiniAppWebViewSlot")
            continue;
        auto *page = item->property("page").value<QObject *>();
        if (page && page->property("state").toString() == QLatin1String("Ready"))
            return page;
    }
    return nullptr;
}

inline QString fixture(const QString &name)
{
    return QStringLiteral(BRIMLET_FIXTURES_DIR "/miniapps/") + name;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QJsonObject manifest(const QString &id, const QString &version = QStringLiteral("1.0"),
                            const QString &name = QStringLiteral("Test App"))
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("version"), version}};
}

// A package folder at `path` with that manifest, an index.html and the given extra files
// (relative path -> bytes).
inline bool writePackage(const QString &path, const QJsonObject &manifestObject,
                         const QMap<QString, QByteArray> &files = {})
{
    if (!writeFile(path + QStringLiteral("/manifest.json"), QJsonDocument(manifestObject).toJson()))
        return false;
    if (!writeFile(path + QStringLiteral("/index.html"), "<!doctype html><p>hi</p>"))
        return false;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        if (!writeFile(path + QLatin1Char('/') + it.key(), it.value()))
            return false;
    }
    return true;
}

// A picture as a PNG file holds it, all of one colour.
inline QByteArray png(int width, int height, QColor color = Qt::darkCyan)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The permission bits of a path itself (a link is not followed).
inline mode_t modeOf(const QString &path)
{
    struct stat status = {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 0777;
}

// Every path below `folder`, hidden ones included, relative and sorted.
inline QStringList treeOf(const QString &folder)
{
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(QDir(folder).relativeFilePath(it.next()));
    paths.sort();
    return paths;
}

} // namespace MiniAppTest
