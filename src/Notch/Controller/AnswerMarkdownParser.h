#pragma once

#include <QList>
#include <QString>
#include <vector>

// Inline markdown of an answer, reduced to what the answer view shows: the text without its
// marks, and the link ranges in it.
//
// Only inline syntax is read: emphasis, strong emphasis and strikethrough lose their delimiters,
// code spans their backquotes, backslash escapes their backslash; links and autolinks keep their
// text (an image its alternative text) and give it their target. Block syntax (heading marks,
// list markers, quote marks, fences) and every space and line break stay exactly as typed, and
// HTML is text. The parser never fails: what does not form a construct stays literal.
namespace AnswerMarkdownParser {

struct Link
{
    int start = 0; // in UTF-16 units of `text`
    int length = 0;
    QString target; // as written, escapes resolved

    friend bool operator==(const Link &, const Link &) = default;
};

struct Result
{
    QString text;
    QList<Link> links; // in text order, never overlapping, never empty

    friend bool operator==(const Result &, const Result &) = default;
};

Result parse(const QString &markdown);

// A piece of the markdown that later text can no longer change: nothing in it waits for a
// closing mark (an emphasis run that may still open, a bracket, a code span, a fence).
struct Segment
{
    Result result; // the piece's own text and links, offsets from its start
    qsizetype sourceLength = 0; // in UTF-16 units of the markdown as given
};

// The markdown cut at every line start where it can be cut: parsing each piece on its own gives
// exactly what parse() gives for the whole, and text appended later changes only the last piece.
// Every piece but the last ends with its line break. Empty markdown gives no pieces.
std::vector<Segment> segments(const QString &markdown);

} // namespace AnswerMarkdownParser
