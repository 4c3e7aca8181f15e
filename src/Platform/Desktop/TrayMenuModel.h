#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// The items of the tray icon's menu and what the keyboard and the pointer do with them, apart
// from any window: the menu we draw ourselves and the one a StatusNotifierItem host draws from
// our D-Bus menu both read it. Rows are items or dividers; an item has a stable id (the D-Bus
// menu's item id) and is chosen only while enabled.
//
// The keyboard works as in a desktop menu: a fresh menu has no current row, so Down makes the
// first enabled item current and Up the last; moving wraps around and skips dividers and disabled
// items; Home and End go to the first and last; Return, Enter or Space chooses the current item
// (with none current, it makes the first current); Escape closes.
class TrayMenuModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int currentRow READ currentRow WRITE setCurrentRow NOTIFY currentRowChanged)

public:
    struct Item
    {
        int id = 0;
        QString text;
        bool enabled = true;
        bool separator = false;
    };

    // What a key press asks of the menu's window.
    enum class KeyResult { Ignored, Handled, Chosen, Close };

    explicit TrayMenuModel(QObject *parent = nullptr);

    // Returns the new item's id (ids start at 1; 0 is the D-Bus menu's root).
    int addItem(const QString &text, std::function<void()> action);
    void addSeparator();

    int count() const { return int(m_items.size()); }
    const Item &item(int row) const { return m_items.at(row).item; }
    int rowOfId(int id) const; // -1 when no item has the id
    int rowOfText(const QString &text) const;

    bool isEnabled(int row) const;
    void setEnabled(int id, bool enabled);
    // An enabled item, not a divider.
    bool isSelectable(int row) const;

    int currentRow() const { return m_currentRow; }
    // A row that cannot be chosen (a divider, a disabled item, -1) leaves no row current.
    void setCurrentRow(int row);
    // Back to a fresh menu: no row current.
    void reset() { setCurrentRow(-1); }

    KeyResult handleKey(int key);
    // Runs the row's action if it can be chosen; returns whether it ran.
    bool activate(int row);
    bool activateId(int id) { return activate(rowOfId(id)); }

Q_SIGNALS:
    void currentRowChanged();
    // An item's text or enabled state changed (not the rows themselves).
    void itemChanged(int row);
    // Rows were added.
    void layoutChanged();
    // Emitted before the item's action runs, so a window can close first.
    void activated(int row);

private:
    struct Row
    {
        Item item;
        std::function<void()> action;
    };

    int nextSelectable(int from, int step) const;

    QList<Row> m_items;
    int m_currentRow = -1;
    int m_nextId = 1;
};
