/*
 * Measures the desktop's screens and works out where the island hangs and how large its notch is.
 * Qt's screens are first turned into plain metrics, and the choice of screen and the sizing work
 * on those alone. Metrics read from Qt keep a zero top inset, so they take the branch without a
 * notch.
 */
#include "NotchGeometry.h"

#include "Platform/Desktop/ScreenCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

// The pill on a screen without a notch, and the least height of any notch band.
constexpr double noNotchWidth = 190;
constexpr double minimumHeight = 24;
// A gap between the auxiliary areas narrower than this is not taken for the notch.
constexpr double minimumGap = 40;
constexpr double fallbackNotchWidth = 200;
constexpr double minimumNotchWidth = 120;

} // namespace

ScreenMetrics ScreenMetrics::from(const QScreen *screen)
{
    ScreenMetrics metrics;
    // A null screen keeps the default metrics, which resolve to an empty frame and a 190 by 24
    // pill.
    if (!screen)
        return metrics;
    const QRect geometry = screen->geometry();
    metrics.frame = ScreenCoordinates::fromQt(QRectF(geometry), ScreenCoordinates::flipLine());
    // A top panel of 32 gives 32; a panel at the bottom leaves both tops equal and gives 0.
    metrics.statusBarThickness = std::max(0, screen->availableGeometry().top() - geometry.top());
    return metrics;
}

std::optional<qsizetype> NotchGeometry::preferredIndex(const QList<ScreenMetrics> &screens,
                                                       std::optional<qsizetype> mainIndex)
{
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens[i].topSafeAreaInset > 0)
            return i;
    }
    // An index outside the list is passed over like a missing one, so the first screen is taken.
    if (mainIndex && *mainIndex >= 0 && *mainIndex < screens.size())
        return mainIndex;
    if (screens.isEmpty())
        return std::nullopt;
    return 0;
}

NotchGeometry NotchGeometry::resolve(const ScreenMetrics &screen)
{
    NotchGeometry geometry;
    geometry.screenFrame = screen.frame;
    const double inset = screen.topSafeAreaInset;
    if (inset > 0) {
        const double left = screen.auxiliaryTopLeftWidth.value_or(0);
        const double right = screen.auxiliaryTopRightWidth.value_or(0);
        const double gap = screen.frame.width() - left - right;
        // A gap of 210 is kept, one of 80 is raised to 120, and one of 30 gives way to 200.
        geometry.width = std::max(minimumNotchWidth, gap > minimumGap ? gap : fallbackNotchWidth);
        geometry.height = std::max(inset, minimumHeight);
        geometry.hasNotch = true;
        return geometry;
    }
    geometry.width = noNotchWidth;
    geometry.height = std::max(screen.statusBarThickness, minimumHeight);
    geometry.hasNotch = false;
    return geometry;
}

QScreen *NotchGeometry::preferredScreen()
{
    const auto screens = QGuiApplication::screens();
    QList<ScreenMetrics> metrics;
    std::optional<qsizetype> mainIndex;
    // Metrics are appended in screen order, so the chosen index fits both lists.
    for (qsizetype i = 0; i < screens.size(); ++i) {
        metrics.append(ScreenMetrics::from(screens[i]));
        if (screens[i] == QGuiApplication::primaryScreen())
            mainIndex = i;
    }
    const auto index = preferredIndex(metrics, mainIndex);
    return index ? screens[*index] : nullptr;
}

NotchGeometry NotchGeometry::resolve(QScreen *screen)
{
    return resolve(ScreenMetrics::from(screen));
}
