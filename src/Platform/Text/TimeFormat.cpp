/*
 * Strips the seconds and the separator before them from the locale's own short pattern, so
 * "HH:mm:ss" becomes "HH:mm", and formats with the result.
 */
#include "TimeFormat.h"

#include <QRegularExpression>

namespace TimeFormat {

QString shortPattern(const QLocale &locale)
{
    static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
    QString pattern = locale.timeFormat(QLocale::ShortFormat);
    pattern.remove(seconds);
    return pattern;
}

QString shortTime(const QTime &time, const QLocale &locale)
{
    return locale.toString(time, shortPattern(locale));
}

} // namespace TimeFormat
