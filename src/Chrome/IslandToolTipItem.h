#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// What an island tooltip does, whatever it looks like (IslandToolTip.qml draws it): after the
// pointer has rested on its target for `delay`, it shows in the window's popup layer, beside the
// target and inside the island (IslandPopupPlacement::toolTip). It takes no input: a click
// where it lies reaches what is under it. Shown for the keyboard alone, it goes again after a
// while: the keyboard may rest on a control for long, and the tooltip would hide what lies under
// it (the day beside a calendar's arrows) for as long.
class IslandToolTipItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // The control it explains; the item it was made in when none is set.
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    // Whether it should show (the pointer is on the target).
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(int delay READ delay WRITE setDelay NOTIFY delayChanged)
    // Whether it shows for the keyboard alone (not under the pointer): it then goes again after
    // KeyboardShowMs.
    Q_PROPERTY(bool forKeyboard READ forKeyboard WRITE setForKeyboard NOTIFY forKeyboardChanged)

public:
    static constexpr int DefaultDelayMs = 600;
    static constexpr int KeyboardShowMs = 5000;
    static constexpr double Gap = 4;

    explicit IslandToolTipItem(QQuickItem *parent = nullptr);

    QQuickItem *target() const;
    void setTarget(QQuickItem *target);
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    int delay() const { return m_delay.interval(); }
    void setDelay(int delay);
    bool forKeyboard() const { return m_forKeyboard; }
    void setForKeyboard(bool forKeyboard);

Q_SIGNALS:
    void targetChanged();
    void shownChanged();
    void delayChanged();
    void forKeyboardChanged();

protected:
    void componentComplete() override;

private:
    void appear();
    void place();

    QPointer<QQuickItem> m_target;
    QPointer<QQuickItem> m_origin; // the item it was made in
    bool m_shown = false;
    bool m_forKeyboard = false;
    bool m_expired = false; // gone again after showing for the keyboard
    QTimer m_delay;
    QTimer m_expiry;
};
