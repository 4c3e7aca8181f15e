#pragma once

#include <QString>
#include <optional>

// The height a markdown answer needs at a given width, laid out exactly as the answer view lays
// it out (AnswerMarkdownMetrics), in whole points: 0 for an empty text or a width of 1 or less.
// The answer is kept block by block at the last two widths asked for, so that a streamed answer
// costs only its new end at each step, and asking again for the same text costs nothing.
// Main thread.
namespace AnswerHeight {
double markdown(const QString &text, double width, double fontSize, double lineSpacing);
// markdown() as long as it is at most `limit`; past it, a height above `limit` and at most
// markdown(): the blocks after the one that passes the limit are not laid out, so a streamed
// answer taller than its screen costs no layout at all.
double markdownUpTo(const QString &text, double width, double fontSize, double lineSpacing,
                    double limit);
// The height of `text` as already measured (maybe only in part) at a width of at least `width`,
// without laying anything out: a text never gets shorter in a narrower column, so this is a lower
// bound of markdown() at `width`. Nothing when no such measure is kept.
std::optional<double> measuredAtWider(const QString &text, double width, double fontSize,
                                      double lineSpacing);
} // namespace AnswerHeight
