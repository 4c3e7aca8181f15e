#include "AnswerMarkdownMetrics.h"

#include "AnswerMarkdownParser.h"
#include "Notch/Chrome/IslandStyle.h"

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
    for (const AnswerMarkdownParser::Link &l : parsed.links) {
        if (l.start > at)
            cursor.insertText(parsed.text.mid(at, l.start - at), plain);
        link.setAnchorHref(l.target);
        cursor.insertText(parsed.text.mid(l.start, l.length), link);
        at = l.start + l.length;
    }
    if (at < parsed.text.size())
        cursor.insertText(parsed.text.mid(at), plain);
    cursor.endEditBlock();
}

double AnswerMarkdownMetrics::layOut(QTextDocument &document, double width)
{
    document.setTextWidth(std::max(width, 1.0));
    return std::ceil(document.documentLayout()->documentSize().height());
}
