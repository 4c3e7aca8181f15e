#include "DemoCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// A spring is done once its swing stays below this share of the way.
constexpr double SpringRest = 1e-4;

// The cubic Bézier timing curve through (0, 0), (x1, y1), (x2, y2), (1, 1) at time share x.
double cubicBezier(double x1, double y1, double x2, double y2, double x)
{
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    const auto coordinate = [](double p1, double p2, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // x(t) rises monotonically for these curves: bisection finds t to well below a pixel's worth
    // in a fixed number of steps, the same on every machine.
    double lo = 0;
    double hi = 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        if (coordinate(x1, x2, mid) < x)
            lo = mid;
        else
            hi = mid;
    }
    return coordinate(y1, y2, (lo + hi) / 2);
}

double seconds(DemoTime time)
{
    return double(time.count()) / 1e6;
}

} // namespace

DemoCurve DemoCurve::linear(std::chrono::milliseconds duration)
{
    DemoCurve curve;
    curve.m_kind = duration.count() > 0 ? Kind::Linear : Kind::Instant;
    curve.m_duration = duration;
    return curve;
}

DemoCurve DemoCurve::easeInOut(std::chrono::milliseconds duration)
{
    DemoCurve curve = linear(duration);
    if (curve.m_kind != Kind::Instant)
        curve.m_kind = Kind::EaseInOut;
    return curve;
}

DemoCurve DemoCurve::easeOut(std::chrono::milliseconds duration)
{
    DemoCurve curve = linear(duration);
    if (curve.m_kind != Kind::Instant)
        curve.m_kind = Kind::EaseOut;
    return curve;
}

DemoCurve DemoCurve::spring(double response, double dampingFraction)
{
    DemoCurve curve;
    if (!(response > 0))
        return curve;
    curve.m_kind = Kind::Spring;
    curve.m_response = response;
    curve.m_damping = std::clamp(dampingFraction, 0.05, 1.0);
    const double omega = 2 * std::numbers::pi / response;
    const double decay = curve.m_damping * omega;
    // The swing is bounded by its envelope: e^(-ζωt)·(1 + ζω/ω_d) below critical damping,
    // e^(-ωt)·(1 + ωt) at it (bounded here by e^(-ωt/2)·2).
    double rest;
    if (curve.m_damping < 1) {
        const double amplitude = 1 / std::sqrt(1 - curve.m_damping * curve.m_damping);
        rest = std::log(2 * amplitude / SpringRest) / decay;
    } else {
        rest = 2 * std::log(2 / SpringRest) / omega;
    }
    curve.m_duration = DemoTime(std::int64_t(std::ceil(rest * 1e6)));
    return curve;
}

double DemoCurve::progress(DemoTime elapsed) const
{
    if (m_kind == Kind::Instant || elapsed >= m_duration)
        return 1;
    if (elapsed.count() <= 0)
        return 0;
    const double x = double(elapsed.count()) / double(m_duration.count());
    switch (m_kind) {
    case Kind::Instant:
        return 1;
    case Kind::Linear:
        return x;
    case Kind::EaseInOut:
        return cubicBezier(0.42, 0, 0.58, 1, x);
    case Kind::EaseOut:
        return cubicBezier(0, 0, 0.58, 1, x);
    case Kind::Spring:
        break;
    }
    const double t = seconds(elapsed);
    const double omega = 2 * std::numbers::pi / m_response;
    if (m_damping >= 1)
        return 1 - std::exp(-omega * t) * (1 + omega * t);
    const double decay = m_damping * omega;
    const double damped = omega * std::sqrt(1 - m_damping * m_damping);
    return 1
        - std::exp(-decay * t) * (std::cos(damped * t) + decay / damped * std::sin(damped * t));
}

DemoTime DemoCurve::duration() const
{
    return m_kind == Kind::Instant ? DemoTime {} : m_duration;
}
