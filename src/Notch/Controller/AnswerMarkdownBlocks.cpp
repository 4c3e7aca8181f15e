#include "AnswerMarkdownBlocks.h"

#include <QStringView>

void AnswerMarkdownBlocks::clear()
{
    m_sources.clear();
    m_blocks.clear();
    m_completeLength = 0;
}

int AnswerMarkdownBlocks::update(QStringView markdown)
{
    const bool continues = m_completeLength > 0 && markdown.size() >= m_completeLength
        && startsWith(markdown, m_sources.size() - 1);
    if (!continues) {
        m_blocks.clear();
        m_sources.clear();
        m_completeLength = 0;
    } else {
        m_blocks.pop_back(); // the last block is read again
        m_sources.pop_back();
    }
    const int first = int(m_blocks.size());
    read(markdown.sliced(m_completeLength).toString());
    return first;
}

int AnswerMarkdownBlocks::extend(QStringView more)
{
    QString rest;
    if (!m_sources.empty()) {
        rest = m_sources.back(); // the last block is read again
        m_blocks.pop_back();
        m_sources.pop_back();
    }
    const int first = int(m_blocks.size());
    rest += more;
    read(rest);
    return first;
}

void AnswerMarkdownBlocks::read(const QString &rest)
{
    const std::vector<AnswerMarkdownParser::Segment> pieces = AnswerMarkdownParser::segments(rest);
    Block current;
    auto append = [&current](const AnswerMarkdownParser::Segment &piece) {
        const int offset = int(current.text.size());
        for (AnswerMarkdownParser::Link link : piece.result.links) {
            link.start += offset;
            current.links.append(link);
        }
        current.text += piece.result.text;
        current.sourceLength += piece.sourceLength;
    };
    qsizetype at = 0; // in rest
    for (std::size_t k = 0; k + 1 < pieces.size(); ++k) {
        append(pieces[k]);
        if (current.sourceLength < blockLength)
            continue;
        // a complete block ends with its line break, which becomes the break between blocks
        if (current.text.endsWith(QLatin1Char('\n')))
            current.text.chop(1);
        m_sources.push_back(rest.sliced(at, current.sourceLength));
        at += current.sourceLength;
        m_completeLength += current.sourceLength;
        m_blocks.push_back(std::move(current));
        current = Block();
    }
    if (!pieces.empty()) {
        append(pieces.back());
        m_sources.push_back(rest.sliced(at));
        m_blocks.push_back(std::move(current));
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
