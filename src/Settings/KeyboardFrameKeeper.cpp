/*
 * Watches one window's focus and remembers the last control that showed a keyboard frame. When
 * that control gets the focus back through window activation, its focus reason is changed to Tab
 * so that the frame returns.
 */
#include "KeyboardFrameKeeper.h"

#include <QTimer>

KeyboardFrameKeeper::KeyboardFrameKeeper(QObject *parent)
    : QObject(parent)
{
}

void KeyboardFrameKeeper::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    // The old window's connections go first, or its focus changes would still reach keepFrame().
    disconnect(m_focusChange);
    disconnect(m_activeChange);
    m_window = window;
    m_framed = nullptr;
    if (window) {
        m_focusChange = connect(window, &QQuickWindow::activeFocusItemChanged, this,
                                &KeyboardFrameKeeper::keepFrame);
        // the window hands the keyboard back after it tells that it is active again
        m_activeChange = connect(window, &QWindow::activeChanged, this, [this] {
            if (m_window && m_window->isActive())
                QTimer::singleShot(0, this, &KeyboardFrameKeeper::keepFrame);
        });
    }
    Q_EMIT windowChanged();
}

bool KeyboardFrameKeeper::giveKeyboardTo(QQuickItem *within, const QString &objectName)
{
    auto *control = within ? within->findChild<QQuickItem *>(objectName) : nullptr;
    if (!control || !control->isVisible() || !control->isEnabled())
        return false;
    control->forceActiveFocus(Qt::TabFocusReason);
    return control->hasActiveFocus();
}

void KeyboardFrameKeeper::keepFrame()
{
    QQuickItem *item = m_window ? m_window->activeFocusItem() : nullptr;
    // only controls draw a frame for the keyboard
    const QVariant visualFocus = item ? item->property("visualFocus") : QVariant();
    if (!visualFocus.isValid())
        return;
    // A control framed by Tab and focused again by activation is still `m_framed`, so it is
    // restored. In other cases the current control is recorded if framed, and one focused by a
    // click clears the memory.
    if (item == m_framed && item->property("focusReason").toInt() == Qt::ActiveWindowFocusReason)
        item->setProperty("focusReason", int(Qt::TabFocusReason));
    else
        m_framed = visualFocus.toBool() ? item : nullptr;
}
