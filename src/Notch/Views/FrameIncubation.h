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
// slice after each frame the window shows, and on a timer while it shows none. Without it the
// engine makes such content at once, in one turn. It paces the engine it is made in, unless that
// engine is paced already.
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

    explicit FrameIncubation(QObject *parent = nullptr);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void windowChanged();

protected:
    void incubatingObjectCountChanged(int count) override;

private:
    void slice();

    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frames;
    QTimer m_idle;
};
