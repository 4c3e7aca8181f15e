/*
 * Measures an answer by laying it out in a temporary QTextDocument, without a view.
 */
#include "AnswerHeight.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

double AnswerHeight::markdown(const QString &text, double width, double fontSize, double lineSpacing)
{
    if (text.isEmpty() || width <= 0)
        return 0;
    QTextDocument document;
    // Qt's default document margin would otherwise be added to the height.
    document.setDocumentMargin(0);
    QFont font = QGuiApplication::font();
    font.setPixelSize(qRound(fontSize));
    document.setDefaultFont(font);
    document.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
    // Extra leading between lines, as the answer view sets it.
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    // Merging sets only the line height, so the block formats from the markdown, such as heading
    // margins, survive.
    cursor.mergeBlockFormat(format);
    // The width makes the text wrap, so it must be set before the height is read.
    document.setTextWidth(width);
    return document.documentLayout()->documentSize().height();
}
