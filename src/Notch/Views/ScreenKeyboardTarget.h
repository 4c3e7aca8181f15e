#pragma once

#include "Notch/Controller/IslandState.h"

#include <QObject>
#include <QPointer>
#include <QString>

class NotchViewModel;

// The place a screen switch names for the keyboard, when the switch is asked for from the
// keyboard: the task a row of today's tasks opened (the task the tasks screen was asked to show),
// back from an app to the apps list, the app just left, and into an app (opened from its row,
// or installed by Return), the app's page. Its id is the row the keyboard lands on; nothing
// named leaves the keyboard to the new screen's first control.
class ScreenKeyboardTarget : public QObject
{
    Q_OBJECT

public:
    // The `keyboardLanding` of the open app's page on the mini-app screen: the app, not its menu,
    // takes the keyboard of a keyboard that opened it.
    static inline const QString MiniAppPageLanding = QStringLiteral("miniAppPage");

    explicit ScreenKeyboardTarget(QObject *parent = nullptr);

    void setViewModel(NotchViewModel *vm);

    // What the switch from `from` to `to` names, or empty. A task asked for is named by the
    // first switch after it alone, so a later switch into the tasks names nothing. A task asked
    // for while the tasks screen shows is taken as a switch from the tasks to themselves.
    QString take(IslandState from, IslandState to);

Q_SIGNALS:
    // A task was asked for. Asked from another screen, the switch into the tasks that follows
    // names it; asked while the tasks screen shows, no switch comes to carry it, so whoever
    // shows the screens takes it at once.
    void taskAsked();

private:
    void noteAppShown();
    void noteTaskAsked();

    QPointer<NotchViewModel> m_vm;
    // the app shown last, kept once it is left
    QString m_appShown;
    // the task the tasks screen was asked to show since the last switch
    QString m_taskAsked;
};
