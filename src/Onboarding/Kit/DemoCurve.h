#pragma once

#include "DemoTime.h"

#include <chrono>

// How an animated value of a demo scene moves from where it was to its new target: at once,
// linearly, eased in and out or out only (the standard cubic curves) over a duration, or as a
// spring of a given response and damping fraction that starts at rest. Curves are closed forms
// of the time since the change, so a value reads the same at the same moment however often it
// was read before.
class DemoCurve
{
public:
    enum class Kind { Instant, Linear, EaseInOut, EaseOut, Spring };

    static DemoCurve instant() { return {}; }
    static DemoCurve linear(std::chrono::milliseconds duration);
    static DemoCurve easeInOut(std::chrono::milliseconds duration);
    static DemoCurve easeOut(std::chrono::milliseconds duration);
    // `response`: seconds of one undamped oscillation; `dampingFraction`: 1 is critical.
    static DemoCurve spring(double response, double dampingFraction);

    Kind kind() const { return m_kind; }
    // The share of the way covered `elapsed` after the change: 0 at the change, exactly 1 once
    // the curve is done (a spring may pass 1 on its way).
    double progress(DemoTime elapsed) const;
    // From when on progress() is exactly 1. A spring counts as done once it stays within a
    // ten-thousandth of the way from its target.
    DemoTime duration() const;

    bool operator==(const DemoCurve &) const = default;

private:
    Kind m_kind = Kind::Instant;
    DemoTime m_duration {};
    double m_response = 0;
    double m_damping = 1;
};
