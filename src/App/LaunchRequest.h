#pragma once

#include <QString>
#include <QStringList>

// What one launch of the program asks for, read from its command line (Qt's own options, such
// as -platform, are taken by the application object before):
//   brimlet                    start; a second launch toggles the running island
//   brimlet --toggle-island    toggle the island
//   brimlet --settings         open Settings (the way in where the desktop shows no tray)
//   brimlet --help | --version
// An action asked of a second launch goes to the running program; the first launch does it once
// it is up.
struct LaunchRequest
{
    enum class Kind { Run, Help, Version, Error };

    Kind kind = Kind::Run;
    // An action of the running program ("toggleIsland", "openSettings"); empty for a plain start.
    QString action;
    // The help or version text, or what was wrong with the command line.
    QString text;

    static LaunchRequest parse(const QStringList &arguments);
    // Whether the command line asks only for what needs no window (--help, --version): then
    // it is answered before the GUI starts, with a display or without.
    static bool needsNoWindow(const QStringList &arguments);

    // What a second launch hands to the running program: the action asked for, else the toggle.
    QString actionForRunningInstance() const;
};
