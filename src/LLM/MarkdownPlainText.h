#pragma once

#include <QString>

// One line of plain text from markdown, for the history list's preview of an answer: links
// become their labels, emphasis marks and backquotes go, white space collapses to single blanks.
// Heading, list and quote marks stay.
namespace MarkdownPlainText {

QString preview(const QString &markdown);

} // namespace MarkdownPlainText
