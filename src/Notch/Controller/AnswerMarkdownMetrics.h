#pragma once

#include "AnswerMarkdownParser.h"

#include <QColor>
#include <QList>
#include <QString>

class QTextDocument;

// The one conversion of answer markdown into a laid-out text document, shared by the answer view
// (which paints the document it measured) and the island's height estimate, so both always agree.
//
// Every character is set in the same font and colour with extra space between lines; the text of
// a link takes the link colour and an underline and carries its target as the anchor. Lines wrap
// at word boundaries, and anywhere inside a word too long for the width.
class AnswerMarkdownMetrics
{
public:
    static constexpr double fontSize = 14;
    static constexpr double lineSpacing = 2;

    struct Style
    {
        double fontSize = AnswerMarkdownMetrics::fontSize;
        double lineSpacing = AnswerMarkdownMetrics::lineSpacing;
        bool colours = true; // colours and link styling (they do not change the height)
    };

    static QColor textColour();
    // the link colour of a dark desktop
    static QColor linkColour();

    // Replaces the document's content with the markdown's text.
    static void fill(QTextDocument &document, const QString &markdown, const Style &style);
    // ... with text already read from markdown, and its links.
    static void fill(QTextDocument &document, const QString &text,
                     const QList<AnswerMarkdownParser::Link> &links, const Style &style);
    // Brings a document filled with `shownText` and `shownLinks` to what fill() makes of `text`
    // and `links` by editing its end: what they share from the start (the same characters, and
    // the same links before the first that differs) stays, and the rest is replaced, so that the
    // document lays out again only its paragraphs from there on. A streamed answer mostly only
    // continues what is shown, or changes its last few words (a mark closed by the new text).
    // Returns the position from which the document changed.
    static int extend(QTextDocument &document, const QString &shownText,
                      const QList<AnswerMarkdownParser::Link> &shownLinks, const QString &text,
                      const QList<AnswerMarkdownParser::Link> &links, const Style &style);
    // The height of the filled document at `width` (at least 1), rounded up to a whole point.
    static double layOut(QTextDocument &document, double width);
    // ... not rounded: documents laid out one under the other add up to the whole.
    static double layOutExact(QTextDocument &document, double width);
};
