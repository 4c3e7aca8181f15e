#pragma once

#include <QList>
#include <QRectF>
#include <optional>

class QScreen;

// What the island needs to know of a screen, in the island's coordinates (origin at the bottom
// left of the primary screen, y up). Linux screens report no notch: their top inset is 0 and
// they have no auxiliary areas beside one; the status-bar thickness is the top panel's strut.
struct ScreenMetrics
{
    QRectF frame;
    double topSafeAreaInset = 0;
    // Width of the usable strip left / right of a notch; absent when the screen reports none.
    std::optional<double> auxiliaryTopLeftWidth;
    std::optional<double> auxiliaryTopRightWidth;
    double statusBarThickness = 0;

    bool operator==(const ScreenMetrics &) const = default;

    static ScreenMetrics from(const QScreen *screen);
};

// Where the island hangs and how large the notch is that it grows out of.
struct NotchGeometry
{
    QRectF screenFrame;
    bool hasNotch = false;
    double width = 190;
    double height = 24;

    bool operator==(const NotchGeometry &) const = default;

    // The first screen with a notch, else the main screen, else the first screen.
    static std::optional<qsizetype> preferredIndex(const QList<ScreenMetrics> &screens,
                                                   std::optional<qsizetype> mainIndex);
    static NotchGeometry resolve(const ScreenMetrics &screen);

    // The same over the running desktop's screens.
    static QScreen *preferredScreen();
    static NotchGeometry resolve(QScreen *screen);
};
