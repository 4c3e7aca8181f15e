#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The ask field's text: what was typed, what voice input heard, or a question given back after
// its ask failed, with the field's send action. The island owns one for its whole run and
// publishes it to the ask field, which edits it; voice input fills it and the ask pipeline puts
// the question there while it runs and empties it once the answer shows.
class AskDraft : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The ask field's text is a part of the island's view-model.")

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // raised each time the field's caret is to go after its last character
    Q_PROPERTY(int caretEndGeneration READ caretEndGeneration NOTIFY caretEndGenerationChanged)

public:
    explicit AskDraft(QObject *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    // The text as it is asked: without the spaces and line breaks around it.
    QString question() const;
    int caretEndGeneration() const;

    void clear();
    // The caret goes after the last character: words kept in the field are continued, not typed
    // in front of.
    void placeCaretAtEnd();
    // After a failed ask the question waits in the field, to be sent again with Return or
    // changed at its end first.
    void giveBack(const QString &question);

    // The field's send action (Return, the send button). Whatever fills the field stops first
    // (submitting: a voice capture ends), then the question is asked (submitted) when something
    // is left of it. The field keeps its text.
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void textChanged();
    void caretEndGenerationChanged();
    void submitting();
    void submitted(const QString &question);

private:
    QString m_text;
    int m_caretEndGeneration = 0;
};
