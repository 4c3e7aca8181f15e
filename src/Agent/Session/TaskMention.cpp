#include "TaskMention.h"

#include "Platform/Text/UnicodeText.h"

#include <algorithm>

namespace {

// Lookarounds rather than \b: a title may begin or end with a character that is no word
// character ("C++"), and must still not continue a word of the utterance.
QString wholeWords(const QString &pattern)
{
    return QStringLiteral("(?<!\\w)(?:") + pattern + QStringLiteral(")(?!\\w)");
}

QString normalized(const QString &text)
{
    return UnicodeText::nfc(UnicodeText::lower(text));
}

const QRegularExpression &wordPattern()
{
    static const QRegularExpression word = UnicodeText::regex(QStringLiteral("\\w+"));
    return word;
}

} // namespace

TaskMention::TaskMention(const QString &utterance, const QRegularExpression &setAside)
    : m_text(normalized(utterance))
{
    QList<std::pair<qsizetype, qsizetype>> spans;
    if (setAside.isValid() && !setAside.pattern().isEmpty()) {
        for (const QRegularExpressionMatch &match : setAside.globalMatch(m_text))
            spans.append({match.capturedStart(), match.capturedEnd()});
    }
    for (const QRegularExpressionMatch &word : wordPattern().globalMatch(m_text)) {
        const qsizetype start = word.capturedStart();
        const bool asideWord = std::any_of(spans.cbegin(), spans.cend(), [&](const auto &span) {
            return start >= span.first && start < span.second;
        });
        if (!asideWord)
            m_wordStarts.append(start);
    }
}

const QRegularExpression &TaskMention::completionWords()
{
    // The command's phrases come first: "mark" alone may be a name, "mark done" never is.
    static const QRegularExpression words = UnicodeText::regex(wholeWords(QStringLiteral(
        "mark(?:\\s+(?:it|this|that))?(?:\\s+as)?\\s+(?:done|complete|completed|finished)"
        "|done|complete|completed|finish|finished"
        "|отметь|отметьте|готово|сделал\\w*|сделан\\w*|выполнил\\w*|выполнен\\w*"
        "|the|a|an|it|this|that|task|please|as|is|i|i'm|i’m|im|i've|have|has|just|all|now"
        "|with|my|and|so|ok|okay|yes"
        "|я|уже|это|эту|этот|задач\\w*|пожалуйста|как|и|всё|все|ок|да|мою|мой|моя")));
    return words;
}

bool TaskMention::namesNothing() const
{
    return m_wordStarts.isEmpty();
}

bool TaskMention::namesTitle(const QString &title) const
{
    const QStringList words = normalized(title).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false; // a blank title would occur in every utterance
    QStringList escaped;
    for (const QString &word : words)
        escaped.append(QRegularExpression::escape(word));
    return occursOutsideSetAside(
        UnicodeText::regex(wholeWords(escaped.join(QStringLiteral("\\s+")))));
}

bool TaskMention::sharesTitleWord(const QString &title, int minimumLength) const
{
    for (const QRegularExpressionMatch &word : wordPattern().globalMatch(normalized(title))) {
        const QString text = word.captured();
        if (UnicodeText::graphemeCount(text) < minimumLength)
            continue;
        if (occursOutsideSetAside(UnicodeText::regex(wholeWords(QRegularExpression::escape(text)))))
            return true;
    }
    return false;
}

bool TaskMention::occursOutsideSetAside(const QRegularExpression &pattern) const
{
    // A match on word boundaries holds whole words of the utterance: it counts when one of them
    // is a word left over.
    for (const QRegularExpressionMatch &match : pattern.globalMatch(m_text)) {
        const qsizetype start = match.capturedStart();
        const qsizetype end = match.capturedEnd();
        if (std::any_of(m_wordStarts.cbegin(), m_wordStarts.cend(),
                        [&](qsizetype at) { return at >= start && at < end; }))
            return true;
    }
    return false;
}
