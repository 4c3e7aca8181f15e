#pragma once

#include <QString>

// The island's default system prompt, sent whenever a request brings no prompt of its own (the
// island's ask and a mini-app's one-shot question). The texts are the program's instructions to
// the model and are sent exactly as written.
namespace SystemPrompts {

// The main block with the current year (from Clock::shared()), then the web-search rules or the
// web-search-off text, then the widget rules when the widget tool is offered; blocks are
// separated by one empty line.
QString notchAssistant(bool webSearchEnabled, bool widgetsAttachEnabled);

} // namespace SystemPrompts
