#pragma once

#include <QString>

// The height a markdown answer needs at a given width, laid out exactly as the answer view lays
// it out (AnswerMarkdownMetrics), in whole points: 0 for an empty text or a width of 1 or less.
// The last few results are kept, since the island asks again for the same answer while it sizes
// one screen. Main thread.
namespace AnswerHeight {
double markdown(const QString &text, double width, double fontSize, double lineSpacing);
}
