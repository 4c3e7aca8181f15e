/*
 * Drives the tray menu's model without a window: keys, row numbers and ids go in, and the current
 * row, the signals and the chosen actions are checked. Most tests start from the same five rows,
 * whose actions write their labels into a list, so a test can see what was chosen and in which
 * order. The keyboard table spells key presses as letters, which key() turns into Qt keys.
 */
#include "Platform/Desktop/TrayMenuModel.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The tray's rows: three items, the third disabled, a divider, a last item.
struct Menu
{
    // Rows by number: 0 Open Island, 1 Settings, 2 Check for Updates… (disabled), 3 the divider, 4
    // Quit. The tests use these numbers directly.
    TrayMenuModel model;
    QStringList chosen;
    int updatesId = 0;

    Menu()
    {
        for (const char *text : {"Open Island", "Settings", "Check for Updates…"}) {
            // The action keeps `this`, so a Menu must stay where it was built. `text` points to a
            // string literal and stays valid after the loop.
            const int id = model.addItem(QString::fromUtf8(text),
                                         [this, text] { chosen << QString::fromUtf8(text); });
            if (QByteArray(text).startsWith("Check"))
                updatesId = id;
        }
        model.setEnabled(updatesId, false);
        model.addSeparator();
        model.addItem(QStringLiteral("Quit"), [this] { chosen << QStringLiteral("Quit"); });
    }
};

// Letters for the key table. One that isn't listed counts as Escape, so a typing slip in the table
// closes the menu instead of being ignored.
int key(char c)
{
    switch (c) {
    case 'D':
        return Qt::Key_Down;
    case 'U':
        return Qt::Key_Up;
    case 'H':
        return Qt::Key_Home;
    case 'E':
        return Qt::Key_End;
    case 'R':
        return Qt::Key_Return;
    case 'S':
        return Qt::Key_Space;
    case 'N':
        return Qt::Key_Enter;
    default:
        return Qt::Key_Escape;
    }
}

} // namespace

class TestTrayMenuModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Keys pressed on a fresh menu: the row left current and the item chosen, if any.
    void keyboard_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("fresh menu: nothing current") << "" << -1 << "";
        QTest::newRow("Return on a fresh menu only picks the first") << "R" << 0 << "";
        QTest::newRow("Return Return: the first") << "RR" << 0 << "Open Island";
        QTest::newRow("Down Return: the first item") << "DR" << 0 << "Open Island";
        QTest::newRow("Down Down Space: the second") << "DDS" << 1 << "Settings";
        // Down goes to 0, then 1, then past the disabled 2 and the divider 3 to 4, where Enter
        // chooses Quit.
        QTest::newRow("disabled item and divider skipped") << "DDDN" << 4 << "Quit";
        QTest::newRow("Down wraps to the top") << "DDDDR" << 0 << "Open Island";
        QTest::newRow("Up on a fresh menu: the last") << "UR" << 4 << "Quit";
        // Up starts from the bottom at 4, then passes 3 and 2 and stops at 1.
        QTest::newRow("Up skips back over the divider") << "UU" << 1 << "";
        QTest::newRow("Up wraps to the bottom") << "DU" << 4 << "";
        QTest::newRow("End then Home") << "EH" << 0 << "";
    }

    // Runs once for each line of the table, each time on a new menu, so no current row is carried
    // over.
    void keyboard()
    {
        QFETCH(QString, keys);
        QFETCH(int, current);
        QFETCH(QString, chosen);
        Menu menu;
        for (QChar c : keys)
            menu.model.handleKey(key(c.toLatin1()));
        QCOMPARE(menu.model.currentRow(), current);
        // Choices are joined with commas, so a second one would show up; an empty string means
        // that nothing was chosen.
        QCOMPARE(menu.chosen.join(u','), chosen);
    }

    void keyResultsTellTheWindowWhatToDo()
    {
        Menu menu;
        QCOMPARE(menu.model.handleKey(Qt::Key_A), TrayMenuModel::KeyResult::Ignored);
        // Nothing is current yet, so this Return moves to row 0 without choosing. Down then goes
        // to row 1, and the next Return has a row to choose.
        QCOMPARE(menu.model.handleKey(Qt::Key_Return), TrayMenuModel::KeyResult::Handled);
        QCOMPARE(menu.model.handleKey(Qt::Key_Down), TrayMenuModel::KeyResult::Handled);
        QSignalSpy activated(&menu.model, &TrayMenuModel::activated);
        QCOMPARE(menu.model.handleKey(Qt::Key_Return), TrayMenuModel::KeyResult::Chosen);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(menu.model.handleKey(Qt::Key_Escape), TrayMenuModel::KeyResult::Close);
    }

    // A disabled item is neither current nor chosen; enabling it makes it reachable again.
    void disabledItemsStayOutOfReach()
    {
        Menu menu;
        const int row = menu.model.rowOfId(menu.updatesId);
        QCOMPARE(menu.model.item(row).text, QStringLiteral("Check for Updates…"));
        // Setting a disabled row as current leaves none current, rather than keeping the number
        // for later.
        menu.model.setCurrentRow(row); // the pointer over it
        QCOMPARE(menu.model.currentRow(), -1);
        QVERIFY(!menu.model.activate(row));
        QVERIFY(!menu.model.activate(3)); // the divider
        QVERIFY(menu.chosen.isEmpty());

        QSignalSpy changed(&menu.model, &TrayMenuModel::itemChanged);
        menu.model.setEnabled(menu.updatesId, true);
        menu.model.setEnabled(menu.updatesId, true); // no change, no signal
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), row);
        // Chooses by id, as the D-Bus menu's events name their rows, where activate() takes a row
        // number.
        QVERIFY(menu.model.activateId(menu.updatesId));
        QCOMPARE(menu.chosen, QStringList {QStringLiteral("Check for Updates…")});

        // Disabled while current: the highlight goes.
        menu.model.setCurrentRow(row);
        menu.model.setEnabled(menu.updatesId, false);
        QCOMPARE(menu.model.currentRow(), -1);
    }

    // The window closes on `activated`, before the action opens anything.
    void activatedComesBeforeTheAction()
    {
        TrayMenuModel model;
        QStringList order;
        // Signal and action write to the same list, so its order shows which came first. The
        // connection is direct, as both ends live in this thread.
        connect(&model, &TrayMenuModel::activated, this, [&order] { order << "activated"; });
        model.addItem(QStringLiteral("Open Island"), [&order] { order << "action"; });
        QVERIFY(model.activate(0));
        QCOMPARE(order, (QStringList {"activated", "action"}));
    }
};

// The model needs no screen or fonts, and Qt::Key is a plain enum, so a core application is
// enough.
QTEST_GUILESS_MAIN(TestTrayMenuModel)
#include "tst_traymenumodel.moc"
