#pragma once

#include "Platform/Time/Clock.h"
#include "SettingsPane.h"
#include "SettingsViewModel.h"

#include <QObject>
#include <QPointer>

class QQuickWindow;

// Owns the one settings window ("Settings", 520 × 580 or what a smaller screen offers, not
// resizable) and opens it on a pane. While the window is open (a minimised one too) every request
// restores and raises it and selects the pane; once it is closed the next request builds a new
// window, whose panes start afresh.
// When it closes, the program returns to the accessory policy unless another titled window of
// ours, the first-run window excepted, is still open.
class SettingsWindowController : public QObject
{
    Q_OBJECT

public:
    static inline const QString Identifier = QStringLiteral("brimlet.settings");
    static constexpr int Width = 520;
    static constexpr int Height = 580;

    static SettingsWindowController &shared();
    ~SettingsWindowController() override;

    // `control`: the one of the pane the keyboard goes to.
    void present(SettingsPane pane, SettingsControl control = SettingsControl::First);
    // The open window and its tabs; null while none is open.
    QQuickWindow *window() const;
    SettingsViewModel *view() const;
    // The open window's pane; Claude, the pane a new window starts on, while none is open.
    SettingsPane pane() const;

    // What the windows built from now on stand on (the program's services, handed in at start);
    // the activation policy changes through `activation`.
    void setServices(const SettingsViewModel::Services &services) { m_services = services; }

private:
    SettingsWindowController() = default;
    bool build(SettingsPane pane);
    void bringForward();
    void windowClosed(QQuickWindow *closed);

    QPointer<QQuickWindow> m_window;
    QPointer<SettingsViewModel> m_view;
    SettingsViewModel::Services m_services;
    ScheduledCall m_raiseAgain;
};
