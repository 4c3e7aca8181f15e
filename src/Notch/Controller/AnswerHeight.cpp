#include "AnswerHeight.h"

#include "AnswerMarkdownMetrics.h"

#include <QTextDocument>
#include <array>

namespace {

struct Measured
{
    QString text;
    double width = 0;
    double fontSize = 0;
    double lineSpacing = 0;
    double height = 0;
};

} // namespace

double AnswerHeight::markdown(const QString &text, double width, double fontSize,
                              double lineSpacing)
{
    if (width <= 1 || text.isEmpty())
        return 0;

    static std::array<Measured, 4> recent;
    static std::size_t next = 0;
    for (const Measured &m : recent) {
        if (m.width == width && m.fontSize == fontSize && m.lineSpacing == lineSpacing
            && m.text == text)
            return m.height;
    }

    QTextDocument document;
    AnswerMarkdownMetrics::fill(document, text, {fontSize, lineSpacing, false});
    const double height = AnswerMarkdownMetrics::layOut(document, width);
    recent[next] = {text, width, fontSize, lineSpacing, height};
    next = (next + 1) % recent.size();
    return height;
}
