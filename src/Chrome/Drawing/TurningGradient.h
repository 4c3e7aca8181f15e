#pragma once

#include <QGradientStops>
#include <QImage>
#include <QPointF>
#include <QSize>

#include <array>
#include <cstddef>
#include <vector>

// An angular gradient that turns from frame to frame over pixels that stay where they are: the
// angle of each pixel around the centre is worked out once, and a turn only looks its colour up
// again. Its pixels are those Qt's conical gradient (QConicalGradient, filled with a painter that
// does not scale) gives for the same stops, centre and start angle.
class TurningGradient
{
public:
    explicit TurningGradient(const QGradientStops &stops);

    // The gradient over an image of `pixels` around `centre` (both in pixels), starting at
    // `startAngle` (degrees, anticlockwise as Qt's). The pixels' angles are kept for the next
    // call of the same size and centre.
    QImage image(const QSize &pixels, const QPointF &centre, double startAngle);

    // Lets go of the pixels' angles, and of the memory they took.
    void release();
    // The memory the kept angles take, in bytes.
    std::size_t heldBytes() const { return m_angles.capacity() * sizeof(double); }

private:
    // Colours at as many steps around a turn as Qt's gradients take.
    static constexpr int steps = 1024;
    std::array<QRgb, steps> m_colours {};
    std::vector<double> m_angles;
    QSize m_size;
    QPointF m_centre;
};
