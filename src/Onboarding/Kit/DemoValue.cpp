/*
 * Computes a moving number from its start, target, start time and curve; only update() changes
 * what is shown.
 */
#include "DemoValue.h"

DemoValue::DemoValue(double initial)
    : m_from(initial)
    , m_to(initial)
    , m_shown(initial)
{
}

double DemoValue::value(DemoTime now) const
{
    if (m_from == m_to)
        return m_to;
    const double p = m_curve.progress(now - m_start);
    if (p == 1)
        return m_to;
    return m_from + (m_to - m_from) * p;
}

void DemoValue::set(double target, DemoTime now, const DemoCurve &curve)
{
    // Repeating the target leaves a running move undisturbed.
    if (target == m_to)
        return;
    // Read first, while the old target, start and curve still stand.
    m_from = value(now);
    m_to = target;
    m_start = now;
    m_curve = curve;
}

void DemoValue::reset(double value)
{
    // shown() keeps its old value until the next update().
    m_from = m_to = value;
    m_curve = DemoCurve::instant();
}

bool DemoValue::update(DemoTime now)
{
    const double v = value(now);
    if (v == m_shown)
        return false;
    m_shown = v;
    return true;
}
