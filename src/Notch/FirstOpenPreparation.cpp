#include "FirstOpenPreparation.h"

#include "Chrome/IslandStyle.h"
#include "Platform/Time/EventLoopTurn.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

FirstOpenPreparation::FirstOpenPreparation(QQuickWindow *panel, QQuickItem *rootView,
                                           QObject *parent)
    : QObject(parent)
    , m_panel(panel)
    , m_rootView(rootView)
{
    // after the launch's first frame, so that the start is not later for it
    m_firstFrame = connect(panel, &QQuickWindow::frameSwapped, this, [this] {
        disconnect(m_firstFrame);
        EventLoopTurn::runInQuietTurn(this, [this] { prepare(); });
    });
}

void FirstOpenPreparation::prepare()
{
    // the screens' components compile in the background while the fonts load here
    Q_EMIT screensAboutToLoad();
    if (m_rootView)
        m_rootView->setProperty("loadsScreens", true);
    IslandStyle::prepareFonts();
    if (!m_rootView) {
        rehearsed();
        return;
    }
    // dropped in a later turn, not from within the view's report that they are made
    connect(m_rootView, SIGNAL(firstOpenRehearsed()), this, SLOT(rehearsed()),
            Qt::QueuedConnection);
    m_rootView->setProperty("rehearsesFirstOpen", true);
}

void FirstOpenPreparation::rehearsed()
{
    if (m_rootView)
        m_rootView->setProperty("rehearsesFirstOpen", false);
    // The rehearsal's screens are the script engine's garbage now. Collected here, while the
    // island is still closed, the collection does not fall to whichever later allocation finds
    // the engine's heap full: the making of a screen in the frame that switches to it.
    EventLoopTurn::runInQuietTurn(this, [this] {
        if (m_rootView)
            if (QQmlEngine *engine = qmlEngine(m_rootView))
                engine->collectGarbage();
    });
    m_done = true;
    Q_EMIT done();
}
