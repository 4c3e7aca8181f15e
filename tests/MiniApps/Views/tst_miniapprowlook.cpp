// An app's row of the apps list drawn for real: with the keyboard on it, the frame that shows
// the keyboard goes round the app's icon, name and version, clear of them and inside the row.
// Renders go to BRIMLET_SCREENSHOT_DIR when it is set.

#include "Screenshot.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

void brimletImportQmlPlugins();

class TestMiniAppRowLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { brimletImportQmlPlugins(); }
    void keyboardFrameClearsTheRowsTexts();
};

void TestMiniAppRowLook::keyboardFrameClearsTheRowsTexts()
{
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_qs);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Brimlet.MiniApps.Views
        Rectangle {
            color: "black"
            MiniAppsListView {
                x: 10; y: 10
                width: 400
                height: 120
                apps: [{ id: "app.example.radio", name: "Mossgrove Radio", version: "1.0.0",
                         icon: "radio", pinned: true }]
                pinnedIds: ["app.example.radio"]
            }
        })",
                      QUrl());
    std::unique_ptr<QObject> created(component.create());
    auto *root = qobject_cast<QQuickItem *>(created.get());
    QVERIFY2(root, qPrintable(component.errorString()));
    QQuickWindow window;
    window.resize(420, 140);
    root->setParentItem(window.contentItem());
    root->setSize(QSizeF(420, 140));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const auto sceneRect = [](const QQuickItem *item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    // the items drawn under `item`, in the order drawn
    const std::function<QList<QQuickItem *>(QQuickItem *)> under = [&](QQuickItem *item) {
        QList<QQuickItem *> all;
        for (QQuickItem *child : item->childItems())
            all << child << under(child);
        return all;
    };
    QQuickItem *row = nullptr;
    for (QQuickItem *item : under(root)) {
        if (QString::fromLatin1(item->metaObject()->className()).startsWith(u"MiniAppRow"_qs))
            row = item;
    }
    QVERIFY(row);
    QQuickItem *frame = nullptr;
    QList<QQuickItem *> texts;
    for (QQuickItem *item : under(row)) {
        if (item->objectName() == u"keyboardFrame"_qs && !frame)
            frame = item; // the open button's, the first in the row
        const QString text = item->property("text").toString();
        if (text == u"Mossgrove Radio"_qs || text == u"v1.0.0"_qs)
            texts.append(item);
    }
    QVERIFY(frame);
    QCOMPARE(texts.size(), 2);
    frame->parentItem()->forceActiveFocus(Qt::TabFocusReason);
    QTRY_VERIFY(frame->isVisible());
    QVERIFY(saveScreenshot(window.grabWindow(), u"mini-app-row-keyboard.png"_qs));

    // the frame's line (1.5 points) and a point of air on either side of it
    const QRectF inside = sceneRect(frame).adjusted(2.5, 2.5, -2.5, -2.5);
    for (const QQuickItem *text : std::as_const(texts)) {
        const QRectF drawn = sceneRect(text);
        // a text's box is as tall as its line (the letters keep clear of its last pixel) and
        // may reach across the button, where its letters do not
        QVERIFY2(drawn.top() >= inside.top() && drawn.bottom() - 1 <= inside.bottom()
                     && drawn.left() >= inside.left(),
                 qPrintable(u"%1: %2..%3 in a frame of %4..%5"_qs
                                .arg(text->property("text").toString())
                                .arg(drawn.top())
                                .arg(drawn.bottom())
                                .arg(inside.top())
                                .arg(inside.bottom())));
    }
    QVERIFY(sceneRect(row).contains(sceneRect(frame)));
}

QTEST_MAIN(TestMiniAppRowLook)
#include "tst_miniapprowlook.moc"
