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

void AnswerMarkdownMetrics::fill(QTextDocument &document, const QString &text,
                                 const QList<AnswerMarkdownParser::Link> &links,
                                 const Style &style)
{

    QFont font = QGuiApplication::font();
    font.setPixelSize(qRound(style.fontSize));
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

    QTextCharFormat plain;
    plain.setFont(font);
    if (style.colours)
        plain.setForeground(textColour());
    QTextCharFormat link = plain;
    link.setAnchor(true);
    if (style.colours) {
        link.setForeground(linkColour());
        link.setFontUnderline(true);
    }

    cursor.beginEditBlock();
    qsizetype at = 0;
    for (const AnswerMarkdownParser::Link &l : links) {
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

double AnswerMarkdownMetrics::layOut(QTextDocument &document, double width)
{
    return std::ceil(layOutExact(document, width));
}

double AnswerMarkdownMetrics::layOutExact(QTextDocument &document, double width)
{
    document.setTextWidth(std::max(width, 1.0));
    return document.documentLayout()->documentSize().height();
}
