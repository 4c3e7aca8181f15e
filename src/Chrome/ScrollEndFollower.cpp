/*
 * Keeps a flickable at its end while its content grows, until a scroll away from the end stops it.
 * A change of content height queues one catch-up, a change of contentY decides whether following
 * goes on, and scrollToBottom() both moves the content and turns following on.
 */
#include "ScrollEndFollower.h"

#include <algorithm>

double ScrollEndFollower::endPosition(double contentHeight, double viewHeight)
{
    // Heights 1000 and 400 give 600; content of 300 in a view of 400 gives 0 instead of -100.
    return std::max(contentHeight - viewHeight, 0.0);
}

bool ScrollEndFollower::showsEnd(double contentY, double contentHeight, double viewHeight)
{
    return contentY >= contentHeight - viewHeight - EndSlack;
}

ScrollEndFollower::ScrollEndFollower(QObject *parent)
    : QObject(parent)
{
}

void ScrollEndFollower::setFlickable(QQuickItem *flickable)
{
    if (m_flickable == flickable)
        return;
    if (m_flickable)
        disconnect(m_flickable, nullptr, this, nullptr);
    m_flickable = flickable;
    if (flickable) {
        // Connected by name because QQuickItem itself does not declare these signals; they are
        // looked up on the actual object.
        connect(flickable, SIGNAL(contentHeightChanged()), this, SLOT(contentHeightChanged()));
        connect(flickable, SIGNAL(contentYChanged()), this, SLOT(contentYChanged()));
    }
    Q_EMIT flickableChanged();
}

void ScrollEndFollower::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
}

void ScrollEndFollower::scrollToBottom()
{
    if (!m_flickable)
        return;
    // Setting contentY can call contentYChanged() before setProperty() returns; the flag makes it
    // ignore this object's own scroll.
    m_scrollingItself = true;
    m_flickable->setProperty("contentY", endPosition(contentHeight(), m_flickable->height()));
    m_scrollingItself = false;
    setFollowsBottom(true);
}

void ScrollEndFollower::contentHeightChanged()
{
    if (m_followsBottom && m_enabled)
        followLater();
}

void ScrollEndFollower::contentYChanged()
{
    if (m_scrollingItself || !m_followsBottom || !m_flickable)
        return;
    // This can only turn following off, as the check above returns once it is off;
    // scrollToBottom() turns it on again.
    setFollowsBottom(showsEnd(contentY(), contentHeight(), m_flickable->height()));
}

// The content's height changes while it is laid out, often several times in one pass: the end is
// caught up with once, after the pass.
void ScrollEndFollower::followLater()
{
    if (m_followPending)
        return;
    m_followPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before scrolling, so that a height change caused by the scroll can queue
            // another catch-up.
            m_followPending = false;
            // the user may have scrolled away, or the pointer come to rest, since
            if (m_followsBottom && m_enabled)
                scrollToBottom();
        },
        Qt::QueuedConnection);
}

void ScrollEndFollower::setFollowsBottom(bool follows)
{
    if (m_followsBottom == follows)
        return;
    m_followsBottom = follows;
    Q_EMIT followsBottomChanged();
}

double ScrollEndFollower::contentY() const
{
    return m_flickable->property("contentY").toDouble();
}

double ScrollEndFollower::contentHeight() const
{
    return m_flickable->property("contentHeight").toDouble();
}
