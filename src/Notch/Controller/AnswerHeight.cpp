#include "AnswerHeight.h"

#include "AnswerMarkdownBlocks.h"
#include "AnswerMarkdownMetrics.h"

#include <QTextDocument>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace {

// characters of markdown read at a time when only a limited height is asked for
constexpr qsizetype readStep = 8192;

// One answer measured block by block at one width: a streamed answer costs only its last block
// at each step, and the blocks past a limit only once they are asked for.
struct Measure
{
    double width = 0;
    double fontSize = 0;
    double lineSpacing = 0;
    AnswerMarkdownBlocks blocks;
    // What the blocks were read from: a copy of its own, so that the caller's answer is not shared
    // here (its next append would copy it whole). The island asks only as far as its screen's
    // height, a few screens of text.
    QString text;
    std::vector<double> bottoms; // of the first blocks, each the sum of the heights up to it
    std::uint64_t used = 0;

    bool fits(double w, double f, double l) const
    {
        return width == w && fontSize == f && lineSpacing == l;
    }
    bool holds(QStringView other) const { return blocks.count() > 0 && text == other; }
    // Whether `other` begins with the markdown of the first `count` blocks.
    bool startsWith(QStringView other, std::size_t count) const
    {
        return other.startsWith(QStringView(text).first(blocks.lengthOf(count)));
    }
    // Brings the blocks up to `read`; returns the index of the first new or changed block.
    std::size_t update(QStringView read)
    {
        const qsizetype kept = blocks.completeLength();
        if (!startsWith(read, blocks.count() == 0 ? 0 : blocks.count() - 1)) {
            blocks.clear();
            text.clear();
        }
        const auto first = std::size_t(blocks.update(read));
        text.truncate(std::min(kept, text.size()));
        text += read.sliced(text.size());
        return first;
    }
    // The height measured of `text`, or of a part it begins with whose blocks more text cannot
    // change: a lower bound of its whole height.
    std::optional<double> measuredOf(const QString &other) const
    {
        if (bottoms.empty())
            return std::nullopt;
        if (holds(other))
            return measured();
        const std::size_t count = std::min(bottoms.size(), blocks.count() - 1);
        if (count > 0 && other.size() >= blocks.length() && startsWith(other, count))
            return bottoms[count - 1];
        return std::nullopt;
    }
    double measured() const { return bottoms.empty() ? 0 : bottoms.back(); }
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
        if (m.width < width || m.fontSize != fontSize || m.lineSpacing != lineSpacing)
            continue;
        if (const std::optional<double> measured = m.measuredOf(text))
            bound = std::max(bound.value_or(0.0), std::ceil(*measured));
    }
    return bound;
}

double AnswerHeight::markdown(const QString &text, double width, double fontSize,
                              double lineSpacing)
{
    return markdownUpTo(text, width, fontSize, lineSpacing,
                        std::numeric_limits<double>::infinity());
}

double AnswerHeight::markdownUpTo(const QString &text, double width, double fontSize,
                                  double lineSpacing, double limit)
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
    // Past the limit already with complete blocks, which more text cannot change: a streamed
    // answer taller than its screen is neither read nor laid out any further.
    const std::size_t complete = measure->blocks.count() == 0 ? 0 : measure->blocks.count() - 1;
    if (measure->measured() > limit && measure->bottoms.size() <= complete
        && text.size() >= measure->blocks.length()
        && measure->startsWith(text, measure->bottoms.size()))
        return std::ceil(measure->measured());
    // Read only as far as the limit needs, a few screens of text at a time: an answer taller
    // than its screen is never read whole here.
    const bool whole = !std::isfinite(limit);
    for (;;) {
        const qsizetype upTo
            = whole ? text.size() : std::min(text.size(), measure->blocks.length() + readStep);
        const QStringView read = QStringView(text).first(upTo);
        if (!measure->holds(read)) {
            const std::size_t first = measure->update(read);
            measure->bottoms.resize(std::min(first, measure->bottoms.size()));
        }
        const AnswerMarkdownBlocks &blocks = measure->blocks;
        std::vector<double> &bottoms = measure->bottoms;
        if (bottoms.size() < blocks.count() && measure->measured() <= limit) {
            QTextDocument document;
            while (bottoms.size() < blocks.count() && measure->measured() <= limit) {
                const AnswerMarkdownBlocks::Block block
                    = blocks.block(bottoms.size(), measure->text);
                AnswerMarkdownMetrics::fill(document, block.text, block.links,
                                            {fontSize, lineSpacing, false});
                // summed in order, as the answer view places its blocks
                bottoms.push_back(measure->measured()
                                  + AnswerMarkdownMetrics::layOutExact(document, width));
            }
        }
        if (upTo == text.size() || measure->measured() > limit)
            break;
    }
    return std::ceil(measure->measured());
}
