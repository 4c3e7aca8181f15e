/*
 * Tests the window that draws the tray menu and handles its pointer and keys. Placement and row
 * geometry are checked as plain rectangles, the drawing by painting into an image and reading its
 * pixels, and the input by sending events to a window that is really shown. The window works on a
 * TrayMenuModel: the tests change or read the current row there, and the model's actions record
 * what was chosen. Rows are numbered 0 to 4, with 2 disabled and 3 the divider.
 */
#include "Platform/Desktop/TrayMenuModel.h"
#include "Platform/Desktop/TrayMenuWindow.h"

#include "Screenshot.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QtTest>

namespace {

struct Menu
{
    TrayMenuModel model;
    QStringList chosen;
    // Declared after the model it points to, so it is built after the model and destroyed before
    // it.
    TrayMenuWindow window {&model};

    Menu()
    {
        for (const char *text : {"Open Island", "Settings", "Check for Updates…"})
            model.addItem(QString::fromUtf8(text), [this, text] { chosen << text; });
        // Enabling goes by id, not by row number, so the id of row 2 is looked up first.
        model.setEnabled(model.item(2).id, false);
        model.addSeparator();
        model.addItem(QStringLiteral("Quit"), [this] { chosen << "Quit"; });
    }

    // Paints the menu without showing it. The image has contentSize() × scale real pixels, and its
    // device pixel ratio lets paint() keep to logical coordinates. Magenta goes in first, so a
    // spot left unpainted is easy to tell.
    QImage render(qreal scale) const
    {
        QImage image(window.contentSize() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        window.paint(painter);
        return image;
    }
};

} // namespace

class TestTrayMenuWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Where the menu goes for a click at `point` on a 1000 × 800 screen.
    void placement_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QString>("expected"); // which corner sits at the point, or "clamped"
        QTest::newRow("room below and right") << QPoint(400, 300) << "top left";
        QTest::newRow("tray at the top right") << QPoint(990, 10) << "top right clamped";
        // There are only 5 pixels below this point, so the menu opens upwards with its bottom edge
        // on it.
        QTest::newRow("tray at the bottom") << QPoint(400, 795) << "bottom left";
        QTest::newRow("tray at the bottom right") << QPoint(999, 799) << "bottom right clamped";
    }

    void placement()
    {
        QFETCH(QPoint, point);
        QFETCH(QString, expected);
        Menu menu;
        const QRect screen(0, 0, 1000, 800);
        const QRect rect = menu.window.placement(point, screen);
        QCOMPARE(rect.size(), menu.window.contentSize());
        QVERIFY2(screen.contains(rect), qPrintable(QDebug::toString(rect)));
        // The first word picks the edge that must lie on the point. QRect::bottom() is the last
        // line inside the rectangle, so it can equal point.y() exactly.
        if (expected.startsWith(u"top"))
            QCOMPARE(rect.top(), point.y());
        else
            QCOMPARE(rect.bottom(), point.y());
        // At the right the menu may end left of the point or be held 4 pixels from the screen's
        // edge. screen.right() is 999 for a width of 1000, so a held menu ends at 995.
        if (expected.endsWith(u"left"))
            QCOMPARE(rect.left(), point.x());
        else
            QVERIFY(rect.right() < point.x() || rect.right() == screen.right() - 4);
    }

    // Rows stack without gaps, the longest label fits, and the pointer finds each row.
    void rowsFillTheMenu()
    {
        Menu menu;
        const QSize size = menu.window.contentSize();
        const int width = QFontMetrics(QGuiApplication::font())
                              .horizontalAdvance(QStringLiteral("Check for Updates…"));
        QVERIFY(size.width() > width);
        for (int row = 0; row < menu.model.count(); ++row) {
            const QRect rect = menu.window.rowRect(row);
            // rowAt() must undo rowRect() for all five rows, the disabled one and the divider too.
            QCOMPARE(menu.window.rowAt(rect.center()), row);
            if (row > 0)
                QCOMPARE(rect.top(), menu.window.rowRect(row - 1).bottom() + 1);
        }
        QVERIFY(menu.window.rowRect(3).height() < menu.window.rowRect(4).height()); // divider
        QCOMPARE(menu.window.rowAt(QPoint(1, 1)), -1); // the frame
    }

    // At a scale of 2, dark and light: the current row stands out from the panel, and the
    // disabled row's text is fainter than an enabled row's.
    void drawsTheCurrentRowAndDisabledItems_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }

    void drawsTheCurrentRowAndDisabledItems()
    {
        QFETCH(bool, dark);
        const QPalette saved = QGuiApplication::palette();
        QPalette palette = saved;
        palette.setColor(QPalette::Window,
                         dark ? QColor(0x20, 0x20, 0x22) : QColor(0xee, 0xee, 0xee));
        // The palette belongs to the whole application. It is set before the menu is built and put
        // back as soon as the image is drawn, so that later tests get the usual colours.
        QGuiApplication::setPalette(palette);
        Menu menu;
        // Dark or light is judged from the palette, where this test changes just the window
        // colour.
        QCOMPARE(menu.window.isDark(), dark);
        menu.model.setCurrentRow(1);
        const QImage image = menu.render(2);
        QGuiApplication::setPalette(saved);
        QVERIFY(saveScreenshot(image,
                               dark ? QStringLiteral("tray-menu-dark@2x.png")
                                    : QStringLiteral("tray-menu-light@2x.png")));

        // Nothing of the test's magenta shows: the panel covers the whole window.
        QVERIFY(image.pixelColor(0, 0) != QColor(Qt::magenta));
        QVERIFY(image.pixelColor(image.width() - 1, image.height() - 1) != QColor(Qt::magenta));
        // Takes logical coordinates, as rowRect() gives them, and reads the matching pixel of the
        // image drawn at scale 2.
        const auto at = [&image](const QPoint &p) { return image.pixelColor(p * 2); };
        const QPoint margin(3, 3); // inside a row, clear of its text
        // Row 0 isn't current, so its margin shows the bare panel.
        const QColor panel = at(menu.window.rowRect(0).topLeft() + margin);
        const QColor current = at(menu.window.rowRect(1).topLeft() + margin);
        QVERIFY(panel != current);

        // The darkest (or lightest) pixel of a row's text: how strong it is drawn.
        const auto ink = [&](int row) {
            const QRect rect = menu.window.rowRect(row);
            int strongest = 0;
            for (int y = rect.top() * 2; y < rect.bottom() * 2; ++y) {
                for (int x = rect.left() * 2; x < rect.right() * 2; ++x)
                    strongest = std::max(
                        strongest,
                        std::abs(image.pixelColor(x, y).lightness() - panel.lightness()));
            }
            return strongest;
        };
        // The disabled text must stay below three quarters of the enabled text's strength: if row
        // 0 reaches 200, row 2 has to be under 150.
        QVERIFY2(ink(2) < ink(0) * 3 / 4,
                 qPrintable(QStringLiteral("%1 vs %2").arg(ink(2)).arg(ink(0))));
    }

    // The pointer highlights what it is over and chooses with a click, which closes the menu;
    // a fresh open has no row current; a press outside closes without choosing.
    void pointerAndKeys()
    {
        // One menu is opened four times, so `chosen` grows from one opening to the next.
        Menu menu;
        menu.window.popup(QPoint(100, 100));
        // The events below go to a shown window, so each opening is waited for first.
        QVERIFY(QTest::qWaitForWindowExposed(&menu.window));
        QCOMPARE(menu.model.currentRow(), -1);
        QTest::mouseMove(&menu.window, menu.window.rowRect(1).center());
        QTRY_COMPARE(menu.model.currentRow(), 1);
        QTest::mouseMove(&menu.window, menu.window.rowRect(2).center()); // disabled
        QTRY_COMPARE(menu.model.currentRow(), -1);
        // A click on the disabled row neither chooses nor closes: the menu stays open for the next
        // click.
        QTest::mouseClick(&menu.window, Qt::LeftButton, {}, menu.window.rowRect(2).center());
        QVERIFY(menu.chosen.isEmpty());
        QVERIFY(menu.window.isVisible());
        QTest::mouseClick(&menu.window, Qt::LeftButton, {}, menu.window.rowRect(4).center());
        QCOMPARE(menu.chosen, QStringList {"Quit"});
        QVERIFY(!menu.window.isVisible());

        // Created after the first closing, so it counts just the one made by the press outside.
        QSignalSpy closed(&menu.window, &TrayMenuWindow::closed);
        menu.window.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(&menu.window));
        QCOMPARE(menu.model.currentRow(), -1); // the last open's row is forgotten
        // The position is relative to the window, so this lies above and to the left of it.
        QTest::mousePress(&menu.window, Qt::LeftButton, {}, QPoint(-20, -20));
        QVERIFY(!menu.window.isVisible());
        QCOMPARE(closed.count(), 1);

        menu.window.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(&menu.window));
        // No row is current after opening, so the first Down goes to row 0 and the second to row
        // 1, Settings.
        QTest::keyClick(&menu.window, Qt::Key_Down);
        QTest::keyClick(&menu.window, Qt::Key_Down);
        QTest::keyClick(&menu.window, Qt::Key_Return);
        QCOMPARE(menu.chosen, (QStringList {"Quit", "Settings"}));
        QVERIFY(!menu.window.isVisible());

        menu.window.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(&menu.window));
        QTest::keyClick(&menu.window, Qt::Key_Escape);
        QVERIFY(!menu.window.isVisible());
        // Still the two earlier choices: Escape closed the menu without adding one.
        QCOMPARE(menu.chosen.size(), 2);
    }
};

// Windows, fonts and the palette need a GUI application.
QTEST_MAIN(TestTrayMenuWindow)
#include "tst_traymenuwindow.moc"
