#include "TurningGradient.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <numbers>

TurningGradient::TurningGradient(const QGradientStops &stops)
{
    // Qt lays a gradient's stops out as a table of colours and takes each pixel's from it: a
    // linear gradient across a row of that many pixels, from the first's centre to the last's,
    // gives the table itself.
    QImage table(steps, 1, QImage::Format_ARGB32_Premultiplied);
    QLinearGradient across(0.5, 0, steps - 0.5, 0);
    across.setStops(stops);
    QPainter painter(&table);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(table.rect(), across);
    painter.end();
    const auto *row = reinterpret_cast<const QRgb *>(table.constScanLine(0));
    std::copy(row, row + steps, m_colours.begin());
}

QImage TurningGradient::image(const QSize &pixels, const QPointF &centre, double startAngle)
{
    if (pixels != m_size || centre != m_centre || m_angles.empty()) {
        m_size = pixels;
        m_centre = centre;
        m_angles.resize(std::size_t(std::max(0, pixels.width() * pixels.height())));
        auto angle = m_angles.begin();
        for (int y = 0; y < pixels.height(); ++y) {
            const double dy = y + 0.5 - centre.y();
            for (int x = 0; x < pixels.width(); ++x)
                *angle++ = std::atan2(dy, x + 0.5 - centre.x());
        }
    }
    QImage result(pixels, QImage::Format_ARGB32_Premultiplied);
    // Qt measures the angle down the screen from the right, turned by the start angle, and
    // takes the colour a whole turn on, going round the other way, rounded to the nearest step.
    constexpr double perTurn = 1 / (2 * std::numbers::pi);
    const double start = startAngle * std::numbers::pi / 180;
    auto angle = m_angles.cbegin();
    for (int y = 0; y < pixels.height(); ++y) {
        auto *pixel = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const double position = 1 - (*angle++ + start) * perTurn;
            int step = int(position * (steps - 1) + 0.5) % steps;
            if (step < 0)
                step += steps;
            *pixel++ = m_colours[std::size_t(step)];
        }
    }
    return result;
}

void TurningGradient::release()
{
    std::vector<double>().swap(m_angles); // emptying the vector alone would keep its memory
}
