#pragma once

#include "AnswerMarkdownParser.h"

#include <QString>
#include <map>
#include <vector>

// An answer's markdown kept as a list of blocks while it grows, so that each new text costs only
// its end. Every block but the last is complete: later text can no longer change it, so it is
// parsed once and kept. The last block holds the rest and is parsed anew at every update.
//
// Laid out one under the other, the blocks' texts make exactly the document of the whole answer:
// a complete block ends where a line of the answer ends, and its text leaves out that line break.
// A complete block keeps only its markdown and is read again when its text is asked for (a
// block's markdown reads on its own as it read in the whole), so a long answer is not held
// twice over, as markdown and as text.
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

    // Brings the blocks up to `markdown`; returns the index of the first block that is new or
    // changed (blocks before it are untouched). Text that does not continue the last one starts
    // over from block 0. Empty markdown has no blocks.
    int update(QStringView markdown);
    // update() with the markdown held and `more` after it.
    int extend(QStringView more);
    void clear();

    std::size_t count() const { return m_sources.size(); }
    // Block k, read from its markdown unless it is the last one.
    Block block(std::size_t k) const;
    // The last block, as read (empty without blocks).
    const Block &last() const { return m_last; }
    // The markdown the blocks were read from, and whether it is `markdown`.
    QString markdown() const;
    qsizetype length() const;
    bool holds(QStringView markdown) const;
    // Whether `markdown` begins with the markdown of the first `count` blocks.
    bool startsWith(QStringView markdown, std::size_t count) const;

private:
    // Reads `rest`, the markdown after the complete blocks, into blocks.
    void read(const QString &rest);
    // A complete block's text, read from its markdown alone.
    static Block readAlone(const QString &source);
    // Forgets the blocks from k on.
    void dropBlocksFrom(std::size_t k);

    // The markdown each block was read from: copies of its own, in pieces, so that a long answer
    // is never copied whole (as growing one string of it would be, and as the caller's string
    // would be at its next append if it were shared here).
    std::vector<QString> m_sources;
    Block m_last;
    // the complete blocks whose markdown reads otherwise alone than it read in the answer
    std::map<std::size_t, Block> m_readOtherwise;
    qsizetype m_completeLength = 0; // markdown characters in the complete blocks
};
