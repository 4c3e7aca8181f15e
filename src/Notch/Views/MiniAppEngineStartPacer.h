#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class MiniAppHost;

// Takes the web runtime's start, while the mini-app screen waits for it, one step at a time
// between the frames of the screen's window (MiniAppHost::continueRuntimeStart): the screen's
// first frame shows the app before the engine starts, and each later step runs in a quiet turn
// after a frame, so no frame waits for more than one of them. While the window shows no frames
// the steps go on at a pause.
class MiniAppEngineStartPacer : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("Notch/Controller/MiniAppHost.h")

    Q_PROPERTY(MiniAppHost *host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)

public:
    // How long a step waits for a frame before it runs anyway.
    static constexpr int frameWaitMs = 50;

    explicit MiniAppEngineStartPacer(QQuickItem *parent = nullptr);

    MiniAppHost *host() const { return m_host; }
    void setHost(MiniAppHost *host);
    bool isActive() const { return m_active; }
    void setActive(bool active);

Q_SIGNALS:
    void hostChanged();
    void activeChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    // Waits for the window's next frame (or the pause) before the next step.
    void follow();
    void frameShown();
    void step();

    QPointer<MiniAppHost> m_host;
    QMetaObject::Connection m_frames;
    QTimer m_noFrame;
    bool m_active = false;
    bool m_stepDue = false;
};
