#pragma once

#include <QRectF>

class QScreen;

// Where the island hangs and how large the notch is that it grows out of.
// (First cut: the shape the start-up code relies on; the island work fills it in.)
struct NotchGeometry {
    QRectF screenFrame;
    bool hasNotch = false;
    double width = 190;
    double height = 24;

    bool operator==(const NotchGeometry &) const = default;

    static QScreen *preferredScreen();
    static NotchGeometry resolve(QScreen *screen);
};
