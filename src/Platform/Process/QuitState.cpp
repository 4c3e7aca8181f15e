#include "QuitState.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace {

bool g_quitting = false;

// Application filters see the quit event before the application does, so the flag is up before
// Qt closes the windows, which it does at once while handling that event. The flag falls again on
// the next event-loop turn: the quit was then refused (a window would not close), and a later
// close is the user's again.
class QuitWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
            g_quitting = true;
            QTimer::singleShot(0, this, [] { g_quitting = false; });
        }
        return false;
    }
};

QPointer<QuitWatcher> g_watcher;

} // namespace

void QuitState::watch()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || g_watcher)
        return;
    g_watcher = new QuitWatcher(app);
    app->installEventFilter(g_watcher);
}

bool QuitState::isQuitting()
{
    return g_quitting;
}
