#include "AnswerMarkdownBlocks.h"

#include <QStringView>

namespace {

void appendPiece(AnswerMarkdownBlocks::Block &block, const AnswerMarkdownParser::Segment &piece)
{
    const int offset = int(block.text.size());
    for (AnswerMarkdownParser::Link link : piece.result.links) {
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
    m_completeLength = 0;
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

AnswerMarkdownBlocks::Block AnswerMarkdownBlocks::block(std::size_t k) const
{
    if (k + 1 == m_sources.size())
        return m_last;
    if (const auto kept = m_readOtherwise.find(k); kept != m_readOtherwise.end())
        return kept->second;
    return readAlone(m_sources[k]);
}

void AnswerMarkdownBlocks::dropBlocksFrom(std::size_t k)
{
    m_sources.resize(std::min(k, m_sources.size()));
    m_readOtherwise.erase(m_readOtherwise.lower_bound(k), m_readOtherwise.end());
    m_last = Block();
}

int AnswerMarkdownBlocks::update(QStringView markdown)
{
    const bool continues = m_completeLength > 0 && markdown.size() >= m_completeLength
        && startsWith(markdown, m_sources.size() - 1);
    if (!continues) {
        dropBlocksFrom(0);
        m_completeLength = 0;
    } else {
        dropBlocksFrom(m_sources.size() - 1); // the last block is read again
    }
    const int first = int(m_sources.size());
    read(markdown.sliced(m_completeLength).toString());
    return first;
}

int AnswerMarkdownBlocks::extend(QStringView more)
{
    QString rest;
    if (!m_sources.empty()) {
        rest = m_sources.back(); // the last block is read again
        dropBlocksFrom(m_sources.size() - 1);
    }
    const int first = int(m_sources.size());
    rest += more;
    read(rest);
    return first;
}

void AnswerMarkdownBlocks::read(const QString &rest)
{
    const std::vector<AnswerMarkdownParser::Segment> pieces = AnswerMarkdownParser::segments(rest);
    Block current;
    auto append
        = [&current](const AnswerMarkdownParser::Segment &piece) { appendPiece(current, piece); };
    qsizetype at = 0; // in rest
    for (std::size_t k = 0; k + 1 < pieces.size(); ++k) {
        append(pieces[k]);
        if (current.sourceLength < blockLength)
            continue;
        // Its text is read again from its markdown when asked for (see block()); one whose
        // markdown reads otherwise on its own (a carriage return at its end) keeps its text.
        if (current.text.endsWith(QLatin1Char('\n')))
            current.text.chop(1);
        m_sources.push_back(rest.sliced(at, current.sourceLength));
        at += current.sourceLength;
        m_completeLength += current.sourceLength;
        if (readAlone(m_sources.back()) != current)
            m_readOtherwise.emplace(m_sources.size() - 1, std::move(current));
        current = Block();
    }
    if (!pieces.empty()) {
        append(pieces.back());
        m_sources.push_back(rest.sliced(at));
        m_last = std::move(current);
    }
}

bool AnswerMarkdownBlocks::startsWith(QStringView markdown, std::size_t count) const
{
    qsizetype at = 0;
    for (std::size_t k = 0; k < count && k < m_sources.size(); ++k) {
        if (markdown.size() - at < m_sources[k].size()
            || markdown.sliced(at, m_sources[k].size()) != m_sources[k])
            return false;
        at += m_sources[k].size();
    }
    return true;
}

qsizetype AnswerMarkdownBlocks::length() const
{
    return m_sources.empty() ? 0 : m_completeLength + m_sources.back().size();
}

bool AnswerMarkdownBlocks::holds(QStringView markdown) const
{
    if (m_sources.empty())
        return markdown.isEmpty();
    return markdown.size() == length() && startsWith(markdown, m_sources.size());
}

QString AnswerMarkdownBlocks::markdown() const
{
    QString joined;
    joined.reserve(length());
    for (const QString &source : m_sources)
        joined += source;
    return joined;
}
