/*
 * Holds the ask field's text and signals its changes; clearing and giving back go through setText,
 * which stays silent for equal text.
 */
#include "AskDraft.h"

#include "Platform/Text/UnicodeText.h"

AskDraft::AskDraft(QObject *parent)
    : QObject(parent)
{
}

QString AskDraft::text() const
{
    return m_text;
}

void AskDraft::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

QString AskDraft::question() const
{
    return UnicodeText::trimmed(m_text);
}

int AskDraft::caretEndGeneration() const
{
    return m_caretEndGeneration;
}

void AskDraft::clear()
{
    setText(QString());
}

void AskDraft::placeCaretAtEnd()
{
    // Counting up makes every request a new value, even when the text is unchanged.
    ++m_caretEndGeneration;
    Q_EMIT caretEndGenerationChanged();
}

void AskDraft::giveBack(const QString &question)
{
    setText(question);
    placeCaretAtEnd();
}

void AskDraft::submit()
{
    Q_EMIT submitting();
    // Read after the signal, since directly connected listeners may still change the text.
    const QString asked = question();
    if (!asked.isEmpty())
        Q_EMIT submitted(asked);
}
