/*
 * Turns an activity's values into text: the countdown or detail of its row, and the fixed words
 * for kinds and actions.
 */
#include "MiniAppActivity.h"

namespace {

// Pads but never cuts: 5 gives "05" and 125 gives "125", so a countdown of more than 99 minutes
// keeps its digits.
QString twoDigits(qint64 value)
{
    QString text = QString::number(value);
    return text.size() < 2 ? QLatin1Char('0') + text : text;
}

} // namespace

QString MiniAppActivity::displayDetail(const QDateTime &now) const
{
    if (!endsAt)
        return detail ? detail->trimmed() : QString();
    const qint64 leftMs = now.msecsTo(*endsAt);
    // Past this check at least 1 ms is left, so the rounding below only meets positive values.
    if (leftMs <= 0)
        return QStringLiteral("00:00");
    // rounded up to a whole second: 90.2 s left reads 01:31
    const qint64 seconds = leftMs / 1000 + (leftMs % 1000 != 0 ? 1 : 0);
    return twoDigits(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

QString MiniAppActivity::kindWord(Kind kind)
{
    return kind == Kind::Media ? QStringLiteral("media") : QStringLiteral("session");
}

// The match is exact and case-sensitive; another word gives no kind, not a default one.
std::optional<MiniAppActivity::Kind> MiniAppActivity::kindFromWord(const QString &word)
{
    if (word == QLatin1String("session"))
        return Kind::Session;
    if (word == QLatin1String("media"))
        return Kind::Media;
    return std::nullopt;
}

QString miniAppActivityActionWord(MiniAppActivityAction action)
{
    switch (action) {
    case MiniAppActivityAction::TogglePlay:
        return QStringLiteral("togglePlay");
    case MiniAppActivityAction::Play:
        return QStringLiteral("play");
    case MiniAppActivityAction::Pause:
        return QStringLiteral("pause");
    case MiniAppActivityAction::Previous:
        return QStringLiteral("previous");
    case MiniAppActivityAction::Next:
        return QStringLiteral("next");
    }
    // Reached only by a value that is none of the enumerators.
    return QString();
}
