/*
 * Cuts growing markdown into blocks at the parser's segment borders and remembers where each one
 * ends. An update drops the last block, parses from the end of the one before it and appends what
 * it finds. Only the last block's text is kept, along with the few that read differently alone;
 * block() parses the others again from the caller's markdown.
 */
#include "AnswerMarkdownBlocks.h"

namespace {

void appendPiece(AnswerMarkdownBlocks::Block &block, const AnswerMarkdownParser::Segment &piece)
{
    const int offset = int(block.text.size());
    for (AnswerMarkdownParser::Link link : piece.result.links) {
        // Link offsets count from the piece's start: a link at 5 in a piece added after 100
        // characters moves to 105.
        link.start += offset;
        block.links.append(link);
    }
    block.text += piece.result.text;
    block.sourceLength += piece.sourceLength;
}

} // namespace

void AnswerMarkdownBlocks::clear()
{
    dropBlocksFrom(0);
}

AnswerMarkdownBlocks::Block AnswerMarkdownBlocks::readAlone(const QString &source)
{
    Block block;
    for (const AnswerMarkdownParser::Segment &piece : AnswerMarkdownParser::segments(source))
        appendPiece(block, piece);
    // the line break that ends it is the break between blocks
    if (block.text.endsWith(QLatin1Char('\n')))
        block.text.chop(1);
    return block;
}

AnswerMarkdownBlocks::Block AnswerMarkdownBlocks::block(std::size_t k, QStringView markdown) const
{
    if (k + 1 == m_ends.size())
        return m_last;
    if (const auto kept = m_readOtherwise.find(k); kept != m_readOtherwise.end())
        return kept->second;
    if (k >= m_ends.size() || markdown.size() < m_ends[k])
        return {};
    // With ends at 2100, 4300 and 5000, block 1 is the 2200 characters from 2100 on.
    const qsizetype start = lengthOf(k);
    return readAlone(markdown.sliced(start, m_ends[k] - start).toString());
}

void AnswerMarkdownBlocks::dropBlocksFrom(std::size_t k)
{
    // The minimum keeps resize() from growing the list with zero ends.
    m_ends.resize(std::min(k, m_ends.size()));
    m_readOtherwise.erase(m_readOtherwise.lower_bound(k), m_readOtherwise.end());
    m_last = Block();
}

int AnswerMarkdownBlocks::update(QStringView markdown)
{
    // the last block is read again
    if (!m_ends.empty())
        dropBlocksFrom(m_ends.size() - 1);
    const int first = int(m_ends.size());
    // With ends at 2100 and 2600, the second is dropped, reading resumes at 2100 and 1 is
    // returned.
    read(markdown.sliced(std::min(length(), markdown.size())).toString());
    return first;
}

void AnswerMarkdownBlocks::read(const QString &rest)
{
    const std::vector<AnswerMarkdownParser::Segment> pieces = AnswerMarkdownParser::segments(rest);
    Block current;
    const qsizetype base = length();
    qsizetype at = 0; // in rest
    // The final piece is left out, since later text may still change it; it goes into the last
    // block below.
    for (std::size_t k = 0; k + 1 < pieces.size(); ++k) {
        appendPiece(current, pieces[k]);
        if (current.sourceLength < blockLength)
            continue;
        // Its text is read again from its markdown when asked for (see block()); one whose
        // markdown reads otherwise on its own (a carriage return at its end) keeps its text.
        if (current.text.endsWith(QLatin1Char('\n')))
            current.text.chop(1);
        const qsizetype sourceLength = current.sourceLength;
        // The comparison covers text, links and source length. The key is this block's index, as
        // its end is not yet in m_ends.
        if (readAlone(rest.sliced(at, sourceLength)) != current)
            m_readOtherwise.emplace(m_ends.size(), std::move(current));
        at += sourceLength;
        m_ends.push_back(base + at);
        current = Block();
    }
    if (!pieces.empty()) {
        appendPiece(current, pieces.back());
        m_ends.push_back(base + rest.size());
        m_last = std::move(current);
    }
}
