#include "FirstOpenPreparation.h"

#include "Chrome/IslandStyle.h"
#include "Platform/Time/EventLoopTurn.h"

#include <QQuickWindow>

FirstOpenPreparation::FirstOpenPreparation(QQuickWindow *panel, QObject *parent)
    : QObject(parent)
    , m_panel(panel)
{
    // after the launch's first frame, so that the start is not later for it
    m_firstFrame = connect(panel, &QQuickWindow::frameSwapped, this, [this] {
        disconnect(m_firstFrame);
        EventLoopTurn::runInQuietTurn(this, [this] { prepare(); });
    });
}

void FirstOpenPreparation::prepare()
{
    IslandStyle::prepareFonts();
    m_done = true;
    Q_EMIT done();
}
