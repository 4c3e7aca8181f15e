#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

// Which tasks an utterance names, read once: a task's whole title, or one of its longer words,
// occurring as whole words ("steam" holds no "tea"). Words the utterance is made of for another
// reason, such as the command itself ("mark done", "готово") and small words around it ("the",
// "it"), are set aside: a title or word counts only where it covers one of the remaining words,
// so "mark done the dishes" names no task called "Call Mark".
class TaskMention
{
public:
    // `setAside` matches the words to set aside in the lower-cased utterance; an invalid or empty
    // expression sets nothing aside.
    explicit TaskMention(const QString &utterance,
                         const QRegularExpression &setAside = QRegularExpression());

    // The words of a completion ("done", "complete", "mark as done", "готово", "сделал"…) and
    // the small words that name no task.
    static const QRegularExpression &completionWords();

    // Nothing is left once the words set aside are: a bare "done".
    bool namesNothing() const;
    // The whole title occurs in the utterance, blanks inside it matching any run of blanks.
    bool namesTitle(const QString &title) const;
    // A word of the title at least `minimumLength` characters long occurs in the utterance.
    bool sharesTitleWord(const QString &title, int minimumLength) const;

private:
    // A match of `pattern` that covers a word character not set aside.
    bool occursOutsideSetAside(const QRegularExpression &pattern) const;

    QString m_text; // lower-cased, NFC
    QList<qsizetype> m_wordStarts; // where the words not set aside begin in m_text
};
