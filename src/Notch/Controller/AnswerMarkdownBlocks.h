#pragma once

#include "AnswerMarkdownParser.h"

#include <QString>
#include <QStringView>
#include <map>
#include <vector>

// An answer's markdown kept as a list of blocks while it grows, so that each new text costs only
// its end. Every block but the last is complete: later text can no longer change it, so it is
// parsed once and kept. The last block holds the rest and is parsed anew at every update.
//
// Laid out one under the other, the blocks' texts make exactly the document of the whole answer:
// a complete block ends where a line of the answer ends, and its text leaves out that line break.
// The blocks hold no markdown: a complete block keeps only where its markdown lies in the answer,
// and its text is read again from the answer handed in when it is asked for (a block's markdown
// reads on its own as it read in the whole). A long answer is so held once, by whoever holds the
// answer, and never shared with the blocks (a shared answer would be copied whole at its owner's
// next append).
class AnswerMarkdownBlocks
{
public:
    // complete blocks hold about this many characters of markdown (lines are not split)
    static constexpr qsizetype blockLength = 2048;

    struct Block
    {
        QString text; // shown text, without the line break that ends a complete block
        QList<AnswerMarkdownParser::Link> links; // offsets in `text`
        qsizetype sourceLength = 0; // markdown characters it was read from

        friend bool operator==(const Block &, const Block &) = default;
    };

    // Brings the blocks up to `markdown`, which begins with the markdown of the complete blocks
    // (a text that does not is read after clear()): the last block is read again and the text
    // after it read on. Returns the index of the first block that is new or changed (blocks
    // before it are untouched). Empty markdown has no blocks.
    int update(QStringView markdown);
    void clear();

    std::size_t count() const { return m_ends.size(); }
    // Block k of `markdown`, the text the blocks were read from (or one that begins with it); read
    // from its markdown unless it is the last one. Empty when `markdown` is too short for it.
    Block block(std::size_t k, QStringView markdown) const;
    // The last block, as read (empty without blocks).
    const Block &last() const { return m_last; }
    // Markdown characters the blocks were read from.
    qsizetype length() const { return m_ends.empty() ? 0 : m_ends.back(); }
    // Markdown characters in the first `count` blocks.
    qsizetype lengthOf(std::size_t count) const
    {
        return count == 0 || m_ends.empty() ? 0 : m_ends[std::min(count, m_ends.size()) - 1];
    }
    // Markdown characters in the complete blocks: what update() needs the text to begin with.
    qsizetype completeLength() const { return lengthOf(m_ends.empty() ? 0 : m_ends.size() - 1); }

private:
    // Reads `rest`, the markdown after the complete blocks, into blocks.
    void read(const QString &rest);
    // A complete block's text, read from its markdown alone.
    static Block readAlone(const QString &source);
    // Forgets the blocks from k on.
    void dropBlocksFrom(std::size_t k);

    // where each block's markdown ends in the answer
    std::vector<qsizetype> m_ends;
    Block m_last;
    // the complete blocks whose markdown reads otherwise alone than it read in the answer
    std::map<std::size_t, Block> m_readOtherwise;
};
