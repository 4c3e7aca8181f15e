#pragma once

#include <QString>

// The height a markdown answer needs at a given width: parsed as markdown (plain text when it is
// not), set in the application font at the given size with extra line spacing, laid out by Qt's
// text engine.
namespace AnswerHeight {
double markdown(const QString &text, double width, double fontSize, double lineSpacing);
}
