#include "DisplayAvailability.h"

#include <algorithm>

namespace {

// The platform plugins a launch asks for, tried in turn: "-platform name" (or "--platform",
// "=name") on the command line before QT_QPA_PLATFORM, a list such as "wayland;xcb" split;
// plugin options after ":" do not name them. Empty when Qt chooses.
QStringList requestedPlatforms(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            break;
        for (const QLatin1String option :
             {QLatin1String("-platform"), QLatin1String("--platform")}) {
            if (argument == option && i + 1 < arguments.size())
                platform = arguments.at(i + 1);
            else if (argument.startsWith(option + QLatin1Char('=')))
                platform = argument.mid(option.size() + 1);
        }
    }
    QStringList platforms;
    for (const QString &entry : platform.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        platforms << entry.section(QLatin1Char(':'), 0, 0).trimmed();
    return platforms;
}

bool namesXDisplay(const QStringList &arguments)
{
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--"))
            break;
        if (arguments.at(i) == QLatin1String("-display")
            || arguments.at(i) == QLatin1String("--display"))
            return true;
    }
    return false;
}

} // namespace

namespace DisplayAvailability {

QString missingDisplay(const QStringList &arguments, const QProcessEnvironment &environment)
{
    const bool hasX
        = !environment.value(QStringLiteral("DISPLAY")).isEmpty() || namesXDisplay(arguments);
    const QStringList platforms = requestedPlatforms(arguments, environment);
    if (!platforms.isEmpty()) {
        // another plugin on the list may need no display, or find one of its own
        const bool onlyX = std::all_of(platforms.begin(), platforms.end(),
                                       [](const QString &name) { return name == u"xcb"; });
        return onlyX && !hasX ? QStringLiteral("DISPLAY is not set") : QString();
    }
    if (hasX || !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return {};
    return QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
}

QString missingDisplay(const QStringList &arguments)
{
    return missingDisplay(arguments, QProcessEnvironment::systemEnvironment());
}

} // namespace DisplayAvailability
