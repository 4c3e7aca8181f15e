/*
 * Scrolls a Flickable when an item inside its content gains the window's active focus. Two chained
 * connections drive it: one follows the flickable from window to window, the other follows focus
 * in the window it is in now. A focus change measures the item in content coordinates, has the
 * static position arithmetic work out a target, and writes that back through the flickable's
 * properties.
 */
#include "FocusInView.h"

#include <QQuickWindow>

namespace {

// The least move along one axis that brings [start, end) into [position, position + view).
double revealAxis(double start, double end, double view, double position, double content)
{
    double moved = position;
    // An item longer than the view is aligned by its start. With view 100 and position 0, an item
    // from 150 to 190 gives 190 - 100 = 90.
    if (end - start > view || start < position)
        moved = start;
    else if (end > position + view)
        moved = end - view;
    // The max comes last so that content shorter than the view, where content - view is negative,
    // rests at 0.
    return std::max(0.0, std::min(moved, content - view));
}

} // namespace

FocusInView::FocusInView(QObject *parent)
    : QObject(parent)
{
}

void FocusInView::setFlickable(QQuickItem *flickable)
{
    if (m_flickable == flickable)
        return;
    disconnect(m_windowChange);
    m_flickable = flickable;
    if (flickable)
        m_windowChange
            = connect(flickable, &QQuickItem::windowChanged, this, &FocusInView::watchWindow);
    // windowChanged tells only of later changes, so a flickable already in a window is picked up
    // here, and a null one drops the old focus connection.
    watchWindow();
    Q_EMIT flickableChanged();
}

QPointF FocusInView::reveal(const QRectF &item, const QSizeF &viewport, const QPointF &position,
                            const QSizeF &content, double margin)
{
    const QRectF wanted = item.adjusted(-margin, -margin, margin, margin);
    return {
        revealAxis(wanted.left(), wanted.right(), viewport.width(), position.x(), content.width()),
        revealAxis(wanted.top(), wanted.bottom(), viewport.height(), position.y(),
                   content.height())};
}

void FocusInView::watchWindow()
{
    disconnect(m_focusChange);
    QQuickWindow *window = m_flickable ? m_flickable->window() : nullptr;
    if (window)
        m_focusChange = connect(window, &QQuickWindow::activeFocusItemChanged, this,
                                &FocusInView::focusChanged);
}

void FocusInView::focusChanged()
{
    // The focus connection belongs to the window, which can outlive the flickable.
    if (!m_flickable || !m_flickable->window())
        return;
    QQuickItem *focused = m_flickable->window()->activeFocusItem();
    const auto *content = m_flickable->property("contentItem").value<QQuickItem *>();
    if (!focused || !content || !content->isAncestorOf(focused))
        return;
    const QRectF item
        = content->mapRectFromItem(focused, QRectF(0, 0, focused->width(), focused->height()));
    const QPointF position(m_flickable->property("contentX").toDouble(),
                           m_flickable->property("contentY").toDouble());
    const QPointF moved = reveal(item, m_flickable->size(), position, content->size(), Margin);
    if (moved.x() != position.x())
        m_flickable->setProperty("contentX", moved.x());
    if (moved.y() != position.y())
        m_flickable->setProperty("contentY", moved.y());
}
