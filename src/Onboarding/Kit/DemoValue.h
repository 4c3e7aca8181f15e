#pragma once

#include "DemoCurve.h"
#include "DemoTime.h"

// A number of a demo scene that moves to each new target along a curve, on the scene's clock.
// A change while it moves starts from where it is at that moment. shown() is the value at the
// last update(), which is what the scene's view draws.
class DemoValue
{
public:
    DemoValue()
        : DemoValue(0)
    {
    }
    explicit DemoValue(double initial);

    double value(DemoTime now) const;
    double target() const { return m_to; }
    // Moves to `target` from the value at `now`, along `curve`.
    void set(double target, DemoTime now, const DemoCurve &curve);
    // Jumps to `value` without moving.
    void reset(double value);

    double shown() const { return m_shown; }
    // Reads the value at `now` into shown(); true when that changed it.
    bool update(DemoTime now);

private:
    double m_from;
    double m_to;
    DemoTime m_start {};
    DemoCurve m_curve;
    double m_shown;
};
