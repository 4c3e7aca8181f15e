/*
 * Splits one fade between the content's opacity and a black cover's; both functions clamp the fade
 * and share the `unseen` threshold, so content and cover vanish together.
 */
#include "FadeCover.h"

#include <algorithm>

namespace {

double clamped(double fade)
{
    return std::clamp(fade, 0.0, 1.0);
}

} // namespace

double FadeCover::drawnOpacity(double fade, bool overBlack)
{
    const double f = clamped(fade);
    if (!overBlack)
        return f;
    return f < unseen ? 0.0 : 1.0;
}

double FadeCover::coverOpacity(double fade, bool overBlack)
{
    const double f = clamped(fade);
    const double cover = 1.0 - f;
    // Over black, a fade of 0.25 gives whole content under a 0.75 cover.
    return overBlack && f >= unseen && cover >= unseen ? cover : 0.0;
}

void FadeCover::setFade(double fade)
{
    if (m_fade == fade)
        return;
    m_fade = fade;
    Q_EMIT changed();
}

void FadeCover::setOverBlack(bool overBlack)
{
    if (m_overBlack == overBlack)
        return;
    m_overBlack = overBlack;
    Q_EMIT changed();
}
