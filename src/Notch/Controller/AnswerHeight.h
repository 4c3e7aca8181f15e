#pragma once

#include <QString>

// The height a markdown answer needs at a given width, laid out exactly as the answer view lays
// it out (AnswerMarkdownMetrics), in whole points: 0 for an empty text or a width of 1 or less.
// The answer is kept block by block at the last two widths asked for, so that a streamed answer
// costs only its new end at each step, and asking again for the same text costs nothing.
// Main thread.
namespace AnswerHeight {
double markdown(const QString &text, double width, double fontSize, double lineSpacing);
}
