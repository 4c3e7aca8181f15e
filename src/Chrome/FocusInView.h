#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Keeps the control the keyboard moves to (Tab) in view inside a scrolling area: when the
// window's focus goes to an item inside `flickable`'s content, the content scrolls the least that
// shows the item and a margin around it (its focus frame). Made beside any Flickable, a
// ScrollView's (its contentItem) too.
class FocusInView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)

public:
    static constexpr double Margin = 12;

    explicit FocusInView(QObject *parent = nullptr);

    QQuickItem *flickable() const { return m_flickable; }
    void setFlickable(QQuickItem *flickable);

    // The content position that shows `item` (in content coordinates, with `margin` around it)
    // in a `viewport` of the content, moving the least from `position`, never past the content.
    static QPointF reveal(const QRectF &item, const QSizeF &viewport, const QPointF &position,
                          const QSizeF &content, double margin);

Q_SIGNALS:
    void flickableChanged();

private:
    void watchWindow();
    void focusChanged();

    QPointer<QQuickItem> m_flickable;
    QMetaObject::Connection m_windowChange;
    QMetaObject::Connection m_focusChange;
};
