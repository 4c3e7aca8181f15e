/*
 * Defines the categories declared in the header; logging rules match on these strings, so renaming
 * one changes which rules apply to it.
 */
#include "Logging.h"

Q_LOGGING_CATEGORY(lcApp, "app.brimlet.App")
Q_LOGGING_CATEGORY(lcStall, "app.brimlet.Stall")
Q_LOGGING_CATEGORY(lcTray, "app.brimlet.Tray")
Q_LOGGING_CATEGORY(lcSingleInstance, "app.brimlet.SingleInstance")
Q_LOGGING_CATEGORY(lcHotkey, "app.brimlet.Hotkey")
Q_LOGGING_CATEGORY(lcUpdater, "app.brimlet.Updater")
Q_LOGGING_CATEGORY(lcReminderScheduler, "app.brimlet.ReminderScheduler")
Q_LOGGING_CATEGORY(lcWidgets, "app.brimlet.mac.Widgets")
