#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// Keeps the keyboard's frame on the control that had it when its window is left and taken back.
// Taking a window back (after the onboarding, the browser or another program) hands the keyboard
// back to its control "because the window was activated", which hides a control's frame until the
// next Tab, so the user no longer sees where Space or Return will go. The control that showed its
// frame before shows it again; one reached with the pointer (no frame) gains none.
class KeyboardFrameKeeper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)

public:
    explicit KeyboardFrameKeeper(QObject *parent = nullptr);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

    // Hands the keyboard to the shown control named `objectName` inside `within`, its frame shown
    // as after Tab; whether the control has the keyboard now (false also while the window is not
    // active, when it gets it once the window is).
    Q_INVOKABLE bool giveKeyboardTo(QQuickItem *within, const QString &objectName);

Q_SIGNALS:
    void windowChanged();

private:
    void keepFrame();

    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_focusChange;
    QMetaObject::Connection m_activeChange;
    QPointer<QQuickItem> m_framed; // the control last seen with its frame
};
