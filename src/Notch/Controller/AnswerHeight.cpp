#include "AnswerHeight.h"

#include "AnswerMarkdownBlocks.h"
#include "AnswerMarkdownMetrics.h"

#include <QTextDocument>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

namespace {

// One answer measured block by block at one width: a streamed answer costs only its last block
// at each step.
struct Measure
{
    double width = 0;
    double fontSize = 0;
    double lineSpacing = 0;
    AnswerMarkdownBlocks blocks;
    std::vector<double> heights; // of each block, not rounded
    double height = 0;
    std::uint64_t used = 0;

    bool fits(double w, double f, double l) const
    {
        return width == w && fontSize == f && lineSpacing == l;
    }
    bool holds(const QString &text) const
    {
        // the island asks several times for the answer it holds: the same string, shared
        const QString &known = blocks.markdown();
        return !heights.empty() && known.size() == text.size()
            && (known.constData() == text.constData() || known == text);
    }
};

// The island asks at the answer's width and, around the copy button and the thumbnail appearing,
// at another: one measure for each.
std::array<Measure, 2> &measures()
{
    static std::array<Measure, 2> kept;
    return kept;
}

} // namespace

std::optional<double> AnswerHeight::measuredAtWider(const QString &text, double width,
                                                    double fontSize, double lineSpacing)
{
    std::optional<double> bound;
    for (const Measure &m : measures()) {
        if (m.width >= width && m.fontSize == fontSize && m.lineSpacing == lineSpacing
            && m.holds(text))
            bound = std::max(bound.value_or(0.0), m.height);
    }
    return bound;
}

double AnswerHeight::markdown(const QString &text, double width, double fontSize,
                              double lineSpacing)
{
    if (width <= 1 || text.isEmpty())
        return 0;

    static std::uint64_t clock = 0;
    Measure *measure = nullptr;
    for (Measure &m : measures()) {
        if (m.fits(width, fontSize, lineSpacing))
            measure = &m;
    }
    if (!measure) {
        measure = &measures()[0];
        for (Measure &m : measures()) {
            if (m.used < measure->used)
                measure = &m;
        }
        *measure = Measure();
        measure->width = width;
        measure->fontSize = fontSize;
        measure->lineSpacing = lineSpacing;
    }
    measure->used = ++clock;
    if (measure->holds(text))
        return measure->height;

    const int first = measure->blocks.update(text);
    const std::vector<AnswerMarkdownBlocks::Block> &blocks = measure->blocks.blocks();
    measure->heights.resize(std::size_t(first));
    QTextDocument document;
    for (std::size_t k = std::size_t(first); k < blocks.size(); ++k) {
        AnswerMarkdownMetrics::fill(document, blocks[k].text, blocks[k].links,
                                    {fontSize, lineSpacing, false});
        measure->heights.push_back(AnswerMarkdownMetrics::layOutExact(document, width));
    }
    measure->height
        = std::ceil(std::accumulate(measure->heights.begin(), measure->heights.end(), 0.0));
    return measure->height;
}
