#pragma once

#include <QLoggingCategory>

// Every logging category of the program, so their names stay unique and greppable. Messages go
// through Qt's handler (stderr, or the journal when run as a service); enable debug output with
// QT_LOGGING_RULES="app.brimlet.*.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcStall)
Q_DECLARE_LOGGING_CATEGORY(lcTray)
Q_DECLARE_LOGGING_CATEGORY(lcSingleInstance)
Q_DECLARE_LOGGING_CATEGORY(lcHotkey)
Q_DECLARE_LOGGING_CATEGORY(lcUpdater)
Q_DECLARE_LOGGING_CATEGORY(lcReminderScheduler)
Q_DECLARE_LOGGING_CATEGORY(lcWidgets)
