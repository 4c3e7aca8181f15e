/*
 * Turns Qt's live windows into value snapshots. keyWindow() and windows() both go through
 * describe(), which converts frames to the island's coordinates and recognises the panel and its
 * dialogs by comparing window pointers with m_panel.
 */
#include "AppWindows.h"

#include "ScreenCoordinates.h"

#include <QGuiApplication>
#include <QWindow>

QtAppWindows::QtAppWindows(const QWindow *panel)
    : m_panel(panel)
{
}

bool QtAppWindows::isApplicationActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

std::optional<AppWindows::Window> QtAppWindows::keyWindow() const
{
    const QWindow *focus = QGuiApplication::focusWindow();
    // Null while no window of this program has the keyboard.
    if (!focus)
        return std::nullopt;
    return describe(focus);
}

QList<AppWindows::Window> QtAppWindows::windows() const
{
    QList<Window> result;
    const auto all = QGuiApplication::topLevelWindows();
    for (const QWindow *window : all)
        result.append(describe(window));
    return result;
}

AppWindows::Window QtAppWindows::describe(const QWindow *window) const
{
    Window info;
    info.identifier = window->objectName();
    info.frame
        = ScreenCoordinates::fromQt(QRectF(window->frameGeometry()), ScreenCoordinates::flipLine());
    info.visible = window->isVisible();
    info.isPanel = window == m_panel;
    // Without the m_panel test a null panel would equal the missing transient parent of ordinary
    // windows, and they would count as sheets.
    info.isPanelSheet = m_panel && window != m_panel && window->transientParent() == m_panel;
    // asking a window not yet made for its id would make it
    info.id = window->handle() ? window->winId() : 0;
    return info;
}
