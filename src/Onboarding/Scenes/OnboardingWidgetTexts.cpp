/*
 * Stateless helpers that turn numbers and strings into display text, fractions and per-character
 * roll data for QML. Times and fractions are clamped rather than rejected, except that
 * timerChart() passes its progress on as given.
 */
#include "OnboardingWidgetTexts.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

OnboardingWidgetTexts::OnboardingWidgetTexts(QObject *parent)
    : QObject(parent)
{
}

QString OnboardingWidgetTexts::timeText(int seconds)
{
    // a negative count never comes from the scene; it reads as 0:00
    const int s = std::max(seconds, 0);
    // Only the seconds are zero-padded: 3725 gives 62:05.
    return u"%1:%2"_qs.arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

double OnboardingWidgetTexts::timerProgress(int seconds, int presetMinutes)
{
    // The floor of 1 keeps a zero preset from dividing by zero. 1350 s of a 45-minute preset is
    // 1350 / 2700 = 0.5.
    const double length = std::max(double(presetMinutes) * 60, 1.0);
    return std::clamp(double(seconds) / length, 0.0, 1.0);
}

QList<double> OnboardingWidgetTexts::timerChart(double progress)
{
    return {0.45, 0.7, 0.55, 0.9, 0.65, 0.8, progress};
}

QVariantList OnboardingWidgetTexts::rollingCharacters(const QString &from, const QString &to)
{
    const qsizetype length = std::max(from.size(), to.size());
    // the character at `i` of `text` counted from the right-aligned start, or nothing
    const auto at = [length](const QString &text, qsizetype i) {
        // For "9:59" in a length of 5, i = 0 gives k = -1 and so an empty string.
        const qsizetype k = i - (length - text.size());
        return k < 0 ? QString() : QString(text.at(k));
    };
    const auto isDigit = [](const QString &c) { return c.size() == 1 && c.front().isDigit(); };
    QVariantList characters;
    for (qsizetype i = 0; i < length; ++i) {
        const QString old = at(from, i);
        const QString now = at(to, i);
        // The two flags are independent: a changed character that is no digit has rolls set but
        // not digit.
        characters.append(QVariantMap {{u"from"_qs, old},
                                       {u"to"_qs, now},
                                       {u"digit"_qs, isDigit(old) || isDigit(now)},
                                       {u"rolls"_qs, old != now}});
    }
    return characters;
}

QString OnboardingWidgetTexts::ringAccessibleName(int seconds)
{
    return u"Remaining "_qs + timeText(seconds);
}

double OnboardingWidgetTexts::breathTrim(double sideProgress)
{
    // std::clamp would let NaN through, since comparisons with it are false.
    if (!std::isfinite(sideProgress))
        return MinimumTrace;
    return std::clamp(sideProgress, MinimumTrace, 1.0);
}
