/*
 * Renders icons by name through IslandIcons::path and IslandIcon::render and judges them by their
 * pixels. The checks cover the names the island uses, the drawing behind each name, the fallback
 * for names that are not known, and the colour handed to the renderer. All drawn names are also
 * laid out on one contact sheet, which is saved as a screenshot.
 */
#include "Chrome/Drawing/IslandIcon.h"
#include "Chrome/Drawing/IslandIcons.h"
#include "Screenshot.h"

#include <QPainter>
#include <QTest>

namespace {

// Every symbol the island's screens name, those of the strips still to come included.
const QStringList islandSymbols = {
    "chevron.left", "chevron.right",   "chevron.down", "checklist", "calendar",
    "clock",        "square.grid.2x2", "mic",          "mic.fill",  "arrow.right.circle.fill",
    "doc.on.doc",   "checkmark",       "link",         "photo",     "backward.fill",
    "play.fill",    "pause.fill",      "forward.fill", "bell.fill", "sparkles",
};

// Pixels with an alpha of 40 or less are left out, so a faint antialiased fringe does not count as
// a drawing.
int inkedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 40 ? 1 : 0;
    return count;
}

} // namespace

class TestIslandIcons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyIslandSymbolHasADrawnIcon();
    void unknownNamesShowTheStandIn_data();
    void unknownNamesShowTheStandIn();
    void iconsTakeTheirColour();
};

void TestIslandIcons::everyIslandSymbolHasADrawnIcon()
{
    const QStringList names = IslandIcons::names();
    for (const QString &name : islandSymbols)
        QVERIFY2(names.contains(name), qPrintable(name));

    // every file draws something, and no two names share a drawing
    const int cell = 48;
    // Eight cells to a row, with the rows rounded up: 20 names give (20 + 7) / 8 = 3 rows, a sheet
    // of 384 × 144.
    QImage sheet(cell * 8, cell * int((names.size() + 7) / 8), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(18, 18, 20));
    QPainter painter(&sheet);
    QHash<QByteArray, QString> drawings;
    for (int k = 0; k < names.size(); ++k) {
        const QImage icon
            = IslandIcon::render(IslandIcons::path(names[k]), QSize(32, 32), Qt::white);
        QVERIFY2(inkedPixels(icon) > 30, qPrintable(names[k]));
        // The byte array copies the pixels, since the icon is gone after each pass while the map
        // keeps its key.
        const QByteArray bytes(reinterpret_cast<const char *>(icon.constBits()),
                               icon.sizeInBytes());
        QVERIFY2(!drawings.contains(bytes),
                 qPrintable(names[k] + QStringLiteral(" looks like ") + drawings.value(bytes)));
        drawings.insert(bytes, names[k]);
        // A margin of 8 centres the 32-pixel icon in its 48-pixel cell; k = 9 lands in column 1,
        // row 1, at (56, 56).
        painter.drawImage((k % 8) * cell + 8, (k / 8) * cell + 8, icon);
    }
    // Painting has to end before the sheet is saved.
    painter.end();
    QVERIFY(saveScreenshot(sheet, QStringLiteral("icons.png")));
}

void TestIslandIcons::unknownNamesShowTheStandIn_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("unknown symbol") << "tortoise.fill";
    QTest::newRow("empty") << "";
    // "mic" itself is a known symbol, so this row and ".mic" fail if a name is merely pasted into
    // a file path.
    QTest::newRow("path outside the icons") << "../icons/mic";
    QTest::newRow("hidden file") << ".mic";
}

void TestIslandIcons::unknownNamesShowTheStandIn()
{
    QFETCH(QString, name);
    QVERIFY(!IslandIcons::has(name));
    // Equal paths show which icon is chosen; the rendering below shows that the fallback itself
    // draws something.
    QCOMPARE(IslandIcons::path(name), IslandIcons::path(IslandIcons::fallbackName));
    const QImage icon = IslandIcon::render(IslandIcons::path(name), QSize(32, 32), Qt::white);
    QVERIFY(inkedPixels(icon) > 30);
}

void TestIslandIcons::iconsTakeTheirColour()
{
    const QImage icon = IslandIcon::render(IslandIcons::path(QStringLiteral("play.fill")),
                                           QSize(32, 32), QColor(255, 59, 48));
    // A point well inside the triangle, clear of its antialiased edges, so the colour comes
    // through unmixed; the corner at (1, 1) must stay empty.
    const QColor centre = icon.pixelColor(14, 16);
    QCOMPARE(centre.alpha(), 255);
    QCOMPARE(centre.red(), 255);
    QCOMPARE(centre.green(), 59);
    QCOMPARE(icon.pixelColor(1, 1).alpha(), 0);
}

QTEST_MAIN(TestIslandIcons)
#include "tst_islandicons.moc"
