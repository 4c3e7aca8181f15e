#include "AnswerMarkdownBlocks.h"

#include <QStringView>

void AnswerMarkdownBlocks::clear()
{
    m_markdown.clear();
    m_blocks.clear();
    m_completeLength = 0;
}

int AnswerMarkdownBlocks::update(const QString &markdown)
{
    const bool continues = m_completeLength > 0 && markdown.size() >= m_completeLength
        && QStringView(markdown).first(m_completeLength)
            == QStringView(m_markdown).first(m_completeLength);
    if (!continues) {
        m_blocks.clear();
        m_completeLength = 0;
    } else {
        m_blocks.pop_back(); // the last block is read again
    }
    m_markdown = markdown;
    const int first = int(m_blocks.size());

    const std::vector<AnswerMarkdownParser::Segment> pieces
        = AnswerMarkdownParser::segments(markdown.mid(m_completeLength));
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
    for (std::size_t k = 0; k + 1 < pieces.size(); ++k) {
        append(pieces[k]);
        if (current.sourceLength < blockLength)
            continue;
        // a complete block ends with its line break, which becomes the break between blocks
        if (current.text.endsWith(QLatin1Char('\n')))
            current.text.chop(1);
        m_completeLength += current.sourceLength;
        m_blocks.push_back(std::move(current));
        current = Block();
    }
    if (!pieces.empty()) {
        append(pieces.back());
        m_blocks.push_back(std::move(current));
    }
    return first;
}
