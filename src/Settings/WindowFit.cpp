/*
 * Computes the window's rectangle without its frame, then fixes the window's size and position to
 * it.
 */
#include "WindowFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace WindowFit {

QRect fit(const QSize &normal, const QRect &available, const QMargins &frame)
{
    // For 520 × 580 on 683 × 384 with the estimated frame, inner is 681 × 353 at (1, 30), and the
    // result is 520 × 353 at (82, 30).
    const QRect inner = available.marginsRemoved(frame);
    // Stays at least 1 × 1 even when the frame leaves no room.
    const QSize size = normal.boundedTo(inner.size()).expandedTo(QSize(1, 1));
    QRect placed(QPoint(), size);
    placed.moveCenter(inner.center());
    // an odd pixel of centring never pushes the frame past the area's top-left
    placed.moveTopLeft(
        QPoint(std::max(placed.left(), inner.left()), std::max(placed.top(), inner.top())));
    return placed;
}

void apply(QWindow *window, const QSize &normal)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QMargins known = window->frameMargins();
    const QRect placed
        = fit(normal, screen->availableGeometry(), known.isNull() ? EstimatedFrame : known);
    window->setMinimumSize(placed.size());
    window->setMaximumSize(placed.size());
    window->setGeometry(placed);
}

} // namespace WindowFit
