// The apps list drawn for real and worked from the keyboard: the frame the keyboard shows round
// an app's row clears the app's name and version, and "Add an app"'s help closes on Esc without
// the Esc leaving the screen, the keyboard going back to the button.
// Renders go to BRIMLET_SCREENSHOT_DIR when it is set.

#include "Screenshot.h"
#include "StepIncubation.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

void brimletImportQmlPlugins();

namespace {

QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The items drawn under `item`, in the order drawn.
QList<QQuickItem *> under(QQuickItem *item)
{
    QList<QQuickItem *> all;
    for (QQuickItem *child : item->childItems())
        all << child << under(child);
    return all;
}

} // namespace

class TestMiniAppsListView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { brimletImportQmlPlugins(); }
    void cleanup();
    void keyboardFrameClearsTheRowsTexts();
    void helpClosesOnEscapeAlone();
    void moreMenuLeavesItsRowInSight_data();
    void moreMenuLeavesItsRowInSight();
    void listFadesWhileMoreAppsFollow();
    void rowMadeInStepsSettles_data();
    void rowMadeInStepsSettles();

private:
    // The visible popup (the app's menu) over the list, or null.
    QQuickItem *openMenu() const;
    // The list of one pinned app (and `moreApps` unpinned ones under it), on the island's black,
    // in a window that counts the Esc keys that reach it (the island's step back); the list
    // `listY` points down the window.
    void show(int listY = 10, int moreApps = 0);

    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_root;
    std::unique_ptr<QQuickWindow> m_window;
};

void TestMiniAppsListView::cleanup()
{
    m_window.reset();
    m_root.reset();
}

QQuickItem *TestMiniAppsListView::openMenu() const
{
    for (QQuickItem *item : under(m_window->contentItem())) {
        if (item->inherits("QQuickPopupItem") && item->isVisible())
            return item;
    }
    return nullptr;
}

void TestMiniAppsListView::show(int listY, int moreApps)
{
    QString apps = uR"({ id: "app.example.radio", name: "Mossgrove Radio", version: "1.0.0",
                        icon: "radio", pinned: true })"_qs;
    for (int k = 0; k < moreApps; ++k)
        apps
            += uR"(, { id: "app.example.n%1", name: "Notes %1", version: "1.0.%1", icon: "note" })"_qs
                   .arg(k);
    m_engine.addImportPath(u"qrc:/"_qs);
    QQmlComponent component(&m_engine);
    component.setData(uR"(
        import QtQuick
        import Brimlet.MiniApps.Views
        Rectangle {
            property int escapes: 0
            color: "black"
            focus: true
            Keys.onEscapePressed: escapes += 1
            MiniAppsListView {
                x: 10; y: %1
                width: 400
                height: Math.min(220, parent.height - y)
                apps: [%2]
                pinnedIds: ["app.example.radio"]
                helpComponent: Component {
                    Text { width: 240; height: 80; text: "Ask Claude for an app."; color: "white" }
                }
            }
        })"_qs.arg(listY)
                          .arg(apps)
                          .toUtf8(),
                      QUrl());
    m_root.reset(component.create());
    auto *root = qobject_cast<QQuickItem *>(m_root.get());
    QVERIFY2(root, qPrintable(component.errorString()));
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(420, 240);
    root->setParentItem(m_window->contentItem());
    root->setSize(QSizeF(420, 240));
    root->forceActiveFocus();
    m_window->show();
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestMiniAppsListView::keyboardFrameClearsTheRowsTexts()
{
    show();
    QQuickItem *row = nullptr;
    for (QQuickItem *item : under(m_window->contentItem())) {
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
    QVERIFY(saveScreenshot(m_window->grabWindow(), u"mini-app-row-keyboard.png"_qs));

    // the frame's line (1.5 points) and a point of air on either side of it
    const QRectF inside = sceneRect(frame).adjusted(2.5, 2.5, -2.5, -2.5);
    for (const QQuickItem *text : std::as_const(texts)) {
        const QRectF drawn = sceneRect(text);
        // a text's box is as tall as its line (the letters keep clear of its last pixel) and
        // may reach across the button, where its letters do not
        QVERIFY2(
            drawn.top() >= inside.top() && drawn.bottom() - 1 <= inside.bottom()
                && drawn.left() >= inside.left(),
            qPrintable(u"%1: %2..%3 in a frame of %4..%5"_qs.arg(text->property("text").toString())
                           .arg(drawn.top())
                           .arg(drawn.bottom())
                           .arg(inside.top())
                           .arg(inside.bottom())));
    }
    QVERIFY(sceneRect(row).contains(sceneRect(frame)));
}

// "Add an app" opened from the keyboard shows its help; Esc closes the help alone (the island
// does not step back) and the keyboard is on the button again; opened with Space, the same.
void TestMiniAppsListView::helpClosesOnEscapeAlone()
{
    show();
    QQuickItem *button = nullptr;
    for (QQuickItem *item : under(m_window->contentItem())) {
        if (item->objectName() == u"addAppButton"_qs)
            button = item;
    }
    QVERIFY(button && button->isVisible());
    const auto helpShown = [this] {
        for (QQuickItem *item : under(m_window->contentItem())) {
            if (item->property("text") == u"Ask Claude for an app."_qs && item->isVisible())
                return true;
        }
        return false;
    };
    for (const Qt::Key opening : {Qt::Key_Return, Qt::Key_Space}) {
        button->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window.get(), opening);
        QTRY_VERIFY(helpShown());
        QVERIFY(saveScreenshot(m_window->grabWindow(), u"mini-apps-help.png"_qs));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!helpShown());
        QCOMPARE(m_root->property("escapes").toInt(), 0);
        QTRY_COMPARE(m_window->activeFocusItem(), button);
    }
    // with the keyboard back on the button, Esc is the island's again
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QCOMPARE(m_root->property("escapes").toInt(), 1);
}

// An app's menu opens at the right end of its row, under the row or, with no room there, above
// it, so the row it acts on stays in sight; always inside the part of the list in sight, clear of
// the list's header. A list too short for either side has the menu over the row, the last resort.
void TestMiniAppsListView::moreMenuLeavesItsRowInSight_data()
{
    QTest::addColumn<int>("listY");
    QTest::addColumn<int>("moreApps");
    QTest::addColumn<QString>("side");
    QTest::newRow("room below") << 10 << 0 << u"below"_qs;
    QTest::newRow("last row at the list's foot") << 10 << 2 << u"above"_qs;
    QTest::newRow("a list one row tall") << 130 << 0 << u"over"_qs;
}

void TestMiniAppsListView::moreMenuLeavesItsRowInSight()
{
    QFETCH(int, listY);
    QFETCH(int, moreApps);
    QFETCH(QString, side);
    show(listY, moreApps);
    QQuickItem *row = nullptr;
    QQuickItem *more = nullptr;
    QQuickItem *scroller = nullptr;
    QQuickItem *header = nullptr;
    for (QQuickItem *item : under(m_window->contentItem())) {
        const QString type = QString::fromLatin1(item->metaObject()->className());
        if (type.startsWith(u"MiniAppRow"_qs))
            row = item; // the last one
        else if (type.startsWith(u"MiniAppMoreMenu"_qs))
            more = item;
        else if (type.startsWith(u"ThinScrollChrome"_qs))
            scroller = item;
        else if (item->objectName() == u"addAppButton"_qs)
            header = item;
    }
    QVERIFY(row && more && scroller && header);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, sceneRect(more).center().toPoint());
    QPointer<QQuickItem> menu;
    QTRY_VERIFY((menu = openMenu()));
    QTRY_VERIFY(menu->opacity() == 1.0);
    QVERIFY(saveScreenshot(m_window->grabWindow(), u"mini-app-more-menu-%1.png"_qs.arg(side)));

    const QRectF shown = sceneRect(menu);
    const QRectF rowRect = sceneRect(row);
    const QString where = u"menu %1..%2, row %3..%4, list %5..%6"_qs.arg(shown.top())
                              .arg(shown.bottom())
                              .arg(rowRect.top())
                              .arg(rowRect.bottom())
                              .arg(sceneRect(scroller).top())
                              .arg(sceneRect(scroller).bottom());
    QVERIFY2(sceneRect(scroller).contains(shown), qPrintable(where));
    QVERIFY2(!shown.intersects(sceneRect(header)), qPrintable(where));
    if (side == u"below"_qs)
        QVERIFY2(shown.top() >= rowRect.bottom(), qPrintable(where));
    else if (side == u"above"_qs)
        QVERIFY2(shown.bottom() <= rowRect.top(), qPrintable(where));
    else
        QVERIFY2(shown.intersects(rowRect), qPrintable(where));
    // leftwards from the button
    QCOMPARE(qRound(shown.right()), qRound(sceneRect(more).right()));
    // a press outside it, on the list's header, closes it (and the menu goes once closed); a
    // loaded machine may take long to draw the frames between
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                      QPoint(20, qRound(sceneRect(header).center().y())));
    QTRY_VERIFY_WITH_TIMEOUT(!menu || !menu->isVisible(), 30000);
}

// A list longer than its place fades out at its lower edge while more apps follow below, and
// not once scrolled to its end.
void TestMiniAppsListView::listFadesWhileMoreAppsFollow()
{
    show(10, 5);
    QQuickItem *fade = nullptr;
    QQuickItem *scroller = nullptr;
    for (QQuickItem *item : under(m_window->contentItem())) {
        const QString type = QString::fromLatin1(item->metaObject()->className());
        if (type.startsWith(u"ListMoreFade"_qs))
            fade = item;
        else if (type.startsWith(u"ThinScrollChrome"_qs))
            scroller = item;
    }
    QVERIFY(fade && scroller);
    QTRY_VERIFY(fade->isVisible());
    // over the list's lower edge
    QCOMPARE(sceneRect(fade).bottom(), sceneRect(scroller).bottom());
    QVERIFY(saveScreenshot(m_window->grabWindow(), u"mini-apps-list-fade.png"_qs));

    QMetaObject::invokeMethod(scroller, "scrollToBottom");
    QTRY_VERIFY(!fade->isVisible());
}

void TestMiniAppsListView::rowMadeInStepsSettles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pinned");
    QTest::newRow("short, pinned") << u"Focus Timer"_qs << true;
    QTest::newRow("short") << u"Break Reminder"_qs << false;
    QTest::newRow("too long, pinned")
        << u"Field Notes for the Long Walk Home Across the Northern Moors and Back"_qs << true;
}

// A row made in steps between frames (as a screen made ahead is) can be laid out by its window
// between two steps, before its outer layouts are complete and give its parts their widths. It
// settles all the same, its name as wide as it asks or cut short, the pin mark right after it.
void TestMiniAppsListView::rowMadeInStepsSettles()
{
    QFETCH(QString, name);
    QFETCH(bool, pinned);
    QTest::failOnWarning(QRegularExpression(u"polish"_qs));
    IslandTest::StepIncubation steps; // outlives the engine it paces
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_qs);
    engine.setIncubationController(&steps);
    QQmlComponent component(&engine);
    component.setData(uR"(
        import Brimlet.MiniApps.Views
        MiniAppRow {
            width: 400
            app: ({ id: "app.example.notes", name: "%1", version: "1.0.0", icon: "note",
                    pinned: %2 })
        })"_qs.arg(name, pinned ? u"true"_qs : u"false"_qs)
                          .toUtf8(),
                      QUrl());
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    QQuickWindow window;
    window.resize(420, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    class Incubator : public QQmlIncubator
    {
    public:
        explicit Incubator(QQuickItem *parent)
            : QQmlIncubator(Asynchronous)
            , m_parent(parent)
        {
        }

    protected:
        void setInitialState(QObject *object) override
        {
            qobject_cast<QQuickItem *>(object)->setParentItem(m_parent);
        }

    private:
        QQuickItem *m_parent;
    } incubator(window.contentItem());
    component.create(incubator);
    QVERIFY(steps.stepUntilMade(&window));
    QVERIFY(incubator.isReady());
    const std::unique_ptr<QObject> row(incubator.object());
    QTest::qWait(50);

    QQuickItem *title = nullptr;
    QQuickItem *pin = nullptr;
    for (QQuickItem *item : under(window.contentItem())) {
        if (item->property("text").toString() == name)
            title = item;
        if (item->property("name").toString() == u"pin.fill"_qs)
            pin = item;
    }
    QVERIFY(title && pin);
    const QRectF shown = sceneRect(title);
    const QRectF mark = sceneRect(pin);
    QVERIFY(shown.width() > 50);
    // cut short only when too long for the row
    QCOMPARE(title->property("truncated").toBool(), name.size() > 20);
    QCOMPARE(pin->isVisible(), pinned);
    if (pinned)
        QCOMPARE(mark.left(), shown.right() + 5);
    // inside the row, clear of its menu button
    QVERIFY(shown.right() < 400 - 40);
}

QTEST_MAIN(TestMiniAppsListView)
#include "tst_miniappslistview.moc"
