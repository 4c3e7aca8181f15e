#include "AnswerMarkdownMetrics.h"

#include "AnswerMarkdownParser.h"
#include "Chrome/IslandStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <utility>

QColor AnswerMarkdownMetrics::textColour()
{
    return IslandStyle::primary();
}

QColor AnswerMarkdownMetrics::linkColour()
{
    return IslandStyle::link();
}

void AnswerMarkdownMetrics::fill(QTextDocument &document, const QString &markdown,
                                 const Style &style)
{
    const AnswerMarkdownParser::Result parsed = AnswerMarkdownParser::parse(markdown);
    fill(document, parsed.text, parsed.links, style);
}

namespace {

QFont fontOf(const AnswerMarkdownMetrics::Style &style)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(qRound(style.fontSize));
    return font;
}

// The formats of plain text and of a link's text.
std::pair<QTextCharFormat, QTextCharFormat> charFormats(const AnswerMarkdownMetrics::Style &style)
{
    QTextCharFormat plain;
    plain.setFont(fontOf(style));
    if (style.colours)
        plain.setForeground(AnswerMarkdownMetrics::textColour());
    QTextCharFormat link = plain;
    link.setAnchor(true);
    if (style.colours) {
        link.setForeground(AnswerMarkdownMetrics::linkColour());
        link.setFontUnderline(true);
    }
    return {plain, link};
}

// Inserts text[from...] at the cursor, the links among it (those of `links` from `firstLink` on)
// in the link format.
void insertText(QTextCursor &cursor, const QString &text, qsizetype from,
                const QList<AnswerMarkdownParser::Link> &links, qsizetype firstLink,
                const AnswerMarkdownMetrics::Style &style)
{
    auto [plain, link] = charFormats(style);
    cursor.beginEditBlock();
    qsizetype at = from;
    for (qsizetype k = firstLink; k < links.size(); ++k) {
        const AnswerMarkdownParser::Link &l = links.at(k);
        if (l.start > at)
            cursor.insertText(text.mid(at, l.start - at), plain);
        link.setAnchorHref(l.target);
        cursor.insertText(text.mid(l.start, l.length), link);
        at = l.start + l.length;
    }
    if (at < text.size())
        cursor.insertText(text.mid(at), plain);
    cursor.endEditBlock();
}

} // namespace

void AnswerMarkdownMetrics::fill(QTextDocument &document, const QString &text,
                                 const QList<AnswerMarkdownParser::Link> &links, const Style &style)
{
    const QFont font = fontOf(style);
    document.clear();
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    document.setUndoRedoEnabled(false);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);

    QTextCursor cursor(&document);
    QTextBlockFormat block;
    block.setLineHeight(style.lineSpacing, QTextBlockFormat::LineDistanceHeight);
    block.setAlignment(Qt::AlignLeft);
    cursor.setBlockFormat(block);
    insertText(cursor, text, 0, links, 0, style);
}

int AnswerMarkdownMetrics::extend(QTextDocument &document, const QString &shownText,
                                  const QList<AnswerMarkdownParser::Link> &shownLinks,
                                  const QString &text,
                                  const QList<AnswerMarkdownParser::Link> &links,
                                  const Style &style)
{
    // The first position whose character or format differs: the text's common start, cut back
    // to the first link that is not the same in both (or that reaches past that start).
    const qsizetype common
        = std::mismatch(shownText.begin(), shownText.end(), text.begin(), text.end()).first
        - shownText.begin();
    qsizetype from = common;
    qsizetype kept = 0; // links before `from`, the same in both
    while (kept < shownLinks.size() && kept < links.size() && shownLinks.at(kept) == links.at(kept)
           && shownLinks.at(kept).start + shownLinks.at(kept).length <= common)
        ++kept;
    if (kept < shownLinks.size())
        from = std::min<qsizetype>(from, shownLinks.at(kept).start);
    if (kept < links.size())
        from = std::min<qsizetype>(from, links.at(kept).start);
    if (from == shownText.size() && from == text.size())
        return int(from);
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    if (from < shownText.size()) {
        cursor.setPosition(int(from), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    insertText(cursor, text, from, links, kept, style);
    return int(from);
}

double AnswerMarkdownMetrics::layOut(QTextDocument &document, double width)
{
    return std::ceil(layOutExact(document, width));
}

double AnswerMarkdownMetrics::layOutExact(QTextDocument &document, double width)
{
    // Setting a width lays out the whole document again, even the same width: a document that
    // was laid out as it was filled or extended keeps that layout.
    const double textWidth = std::max(width, 1.0);
    if (document.textWidth() != textWidth)
        document.setTextWidth(textWidth);
    return document.documentLayout()->documentSize().height();
}
