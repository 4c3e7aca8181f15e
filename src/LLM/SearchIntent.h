#pragma once

#include <QString>

// Whether a user's message reads like a to-do capture ("buy milk", a pasted list, anything about
// tasks or reminders) rather than a question. Such messages belong to the personal agent and get
// no web-search hint.
namespace SearchIntent {

bool looksLikeTaskCapture(const QString &message);
// `lowered` is already lower-cased; true when it names tasks, reminders, meetings and the like
// anywhere, inside a word too.
bool looksAgentOwned(const QString &lowered);

} // namespace SearchIntent
