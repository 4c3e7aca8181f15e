#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

// How the program writes a time of day wherever it shows one: the locale's short form ("14:30",
// "2:30 PM") without seconds. The C locale's short form keeps the seconds ("14:30:00"), and a
// locale that separates them with a full stop ("14.30.00") loses them too.
namespace TimeFormat {

// The locale's short time pattern, seconds removed.
QString shortPattern(const QLocale &locale);
QString shortTime(const QTime &time, const QLocale &locale = QLocale());

} // namespace TimeFormat
