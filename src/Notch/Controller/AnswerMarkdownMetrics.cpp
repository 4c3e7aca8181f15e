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
                                 const QList<AnswerMarkdownParser::Link> &links,
                                 const Style &style)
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

std::optional<int> AnswerMarkdownMetrics::extend(QTextDocument &document, const QString &shownText,
                                                 const QList<AnswerMarkdownParser::Link> &shownLinks,
                                                 const QString &text,
                                                 const QList<AnswerMarkdownParser::Link> &links,
                                                 const Style &style)
{
    if (!text.startsWith(shownText) || links.size() < shownLinks.size()
        || !std::equal(shownLinks.begin(), shownLinks.end(), links.begin()))
        return std::nullopt;
    // a new link over text already shown would change it
    if (links.size() > shownLinks.size() && links.at(shownLinks.size()).start < shownText.size())
        return std::nullopt;
    if (text.size() == shownText.size())
        return int(shownText.size());
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    insertText(cursor, text, shownText.size(), links, shownLinks.size(), style);
    return int(shownText.size());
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
