#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Keeps a Flickable's content scrolled to its end while the content grows (text streaming in,
// rows laid out over the next frames), from a scroll to the end until the user scrolls away from
// it. Runs beside the Flickable and watches its content height and position, so content that
// grows runs no script.
class ScrollEndFollower : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
    // whether growing content is followed at all (off while the pointer rests on the content, or
    // in a view pinned to its top)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    // whether the view was last scrolled to the end and the user has not scrolled away since
    Q_PROPERTY(bool followsBottom READ followsBottom NOTIFY followsBottomChanged)

public:
    // how far above the end a position still counts as the end (a drag's last fraction)
    static constexpr double EndSlack = 2;

    // The content position that shows the content's end in a view of `viewHeight`.
    static double endPosition(double contentHeight, double viewHeight);
    // Whether the content position `contentY` shows the content's end.
    static bool showsEnd(double contentY, double contentHeight, double viewHeight);

    explicit ScrollEndFollower(QObject *parent = nullptr);

    QQuickItem *flickable() const { return m_flickable; }
    void setFlickable(QQuickItem *flickable);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool followsBottom() const { return m_followsBottom; }

    // Shows the content's end and follows it from now on.
    Q_INVOKABLE void scrollToBottom();

Q_SIGNALS:
    void flickableChanged();
    void enabledChanged();
    void followsBottomChanged();

private Q_SLOTS:
    void contentHeightChanged();
    void contentYChanged();

private:
    void followLater();
    void setFollowsBottom(bool follows);
    double contentY() const;
    double contentHeight() const;

    QPointer<QQuickItem> m_flickable;
    bool m_enabled = true;
    bool m_followsBottom = false;
    bool m_scrollingItself = false;
    bool m_followPending = false;
};
