#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlIncubationController>
#include <QQmlParserStatus>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// Makes what the view it sits in makes asynchronously (a Loader's asynchronous content, a screen
// made ahead of its showing) in small slices of the main thread between the window's frames: one
// slice in the turn after each frame the window shows, and on a timer while it shows none. Without
// it the engine makes such content at once, in one turn. Content asked for in a turn (the step
// that asks a question prepares the answer's screen) waits for the frame that shows what else that
// turn changed, or for the next turn when the window shows no frames: neither the step nor its
// frame takes a slice on top. It paces the engine it is made in, unless that engine is paced
// already.
class FrameIncubation : public QObject, public QQmlParserStatus, public QQmlIncubationController
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)

public:
    // A slice leaves most of a 120 Hz frame (8.3 ms) to the frame's own work.
    static constexpr int sliceMs = 3;
    // Between slices while no frame comes.
    static constexpr int idleGapMs = 5;
    // How long content asked for waits for the frame the window was asked for before it is made
    // anyway (a window that stopped drawing without being hidden).
    static constexpr int frameWaitMs = 50;

    explicit FrameIncubation(QObject *parent = nullptr);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void windowChanged();

protected:
    void incubatingObjectCountChanged(int count) override;

private:
    // Content was asked for in the current turn.
    void begin();
    void frameShown();
    void slice();

    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frames;
    QMetaObject::Connection m_frameStarts;
    // the next slice: after a frame, after a pause while none comes, or (waiting for a frame)
    // when the frame does not come
    QTimer m_next;
    int m_count = 0;
    bool m_slicing = false;
    // content asked for waits for a frame begun after it was asked for (a frame's report may
    // still be on its way from before)
    bool m_waitsForFrame = false;
    bool m_frameBegun = false;
};
