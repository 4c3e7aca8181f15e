/*
 * Turns a command line into one request made of a kind, an action name and a text. The checks in
 * parse() run in a fixed order and the first that matches returns, so help wins over the version,
 * and both win over errors. needsNoWindow() runs the same parse and keeps only the kind, while
 * actionForRunningInstance() works on a finished request and fills an empty action with the
 * toggle.
 */
#include "LaunchRequest.h"

#include "AppDelegate.h"
#include "Platform/Input/GlobalHotkey.h"

#include <QCommandLineParser>
#include <QCoreApplication>

LaunchRequest LaunchRequest::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Brimlet, the desktop assistant at the top of the screen. Only one runs "
                       "per user: launched again, it hands its request to the running one."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption settings(QStringLiteral("settings"), QStringLiteral("Open Settings."));
    const QCommandLineOption toggle(QStringLiteral("toggle-island"),
                                    QStringLiteral("Open the island, or close it when open."));
    parser.addOption(settings);
    parser.addOption(toggle);

    LaunchRequest request;
    // Help and the version are answered whatever else the line holds: a launch that asks for
    // them starts nothing, and the option Qt's own GUI takes (-platform …) is unknown here when
    // they are answered before the GUI starts.
    const bool parsed = parser.parse(arguments);
    // addHelpOption() also registers --help-all, but returns only the plain help option, so the
    // other has to be looked up by name.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        request.kind = Kind::Help;
        request.text = parser.helpText();
        return request;
    }
    if (parser.isSet(version)) {
        request.kind = Kind::Version;
        request.text = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                     QCoreApplication::applicationVersion());
        return request;
    }
    // Unlike process(), parse() neither prints nor exits on an unknown option; it returns false,
    // and the message travels back in the request.
    if (!parsed) {
        request.kind = Kind::Error;
        request.text = parser.errorText();
        return request;
    }
    // A stray word such as `brimlet foo` is no parse error to Qt, which merely collects it, so it
    // is refused here; the message names the first one.
    if (!parser.positionalArguments().isEmpty()) {
        request.kind = Kind::Error;
        request.text
            = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
        return request;
    }
    // A request has room for one action; without this check --settings would silently win over the
    // toggle below.
    if (parser.isSet(settings) && parser.isSet(toggle)) {
        request.kind = Kind::Error;
        request.text = QStringLiteral("Give either --settings or --toggle-island, not both.");
        return request;
    }
    if (parser.isSet(settings))
        request.action = AppDelegate::OpenSettingsAction;
    else if (parser.isSet(toggle))
        request.action = GlobalHotkey::ToggleIsland;
    return request;
}

bool LaunchRequest::needsNoWindow(const QStringList &arguments)
{
    // `--version --bogus` gives Version and so true, while `--settings --toggle-island` gives
    // Error and so false.
    const Kind kind = parse(arguments).kind;
    return kind == Kind::Help || kind == Kind::Version;
}

QString LaunchRequest::actionForRunningInstance() const
{
    return action.isEmpty() ? GlobalHotkey::ToggleIsland : action;
}
