#pragma once

#include "Speech/SpeechLocale.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The Voice pane of the settings window: the language voice input listens for, or "auto". The
// choice is written at once; voice input reads it each time it starts recording.
class VoiceSettingsPaneModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings window makes the pane's model.")

    Q_PROPERTY(QStringList optionTitles READ optionTitles NOTIFY optionsChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectionChanged)
    // What voice input can listen for here, and how it chooses: it names the languages offered.
    Q_PROPERTY(QString help READ help NOTIFY optionsChanged)
    Q_PROPERTY(QString header MEMBER m_header CONSTANT)
    Q_PROPERTY(QString pickerTitle MEMBER m_pickerTitle CONSTANT)

public:
    explicit VoiceSettingsPaneModel(QObject *parent = nullptr);

    QList<SpeechLocale::Option> options() const { return m_options; }
    QStringList optionTitles() const;
    // The stored choice's row; -1 for a stored language that is no longer offered.
    int selectedIndex() const;
    void setSelectedIndex(int index);

    QString help() const { return helpFor(m_options); }
    // The help for the rows `options` (Auto and the languages the recogniser has).
    static QString helpFor(const QList<SpeechLocale::Option> &options);

    // The pane is shown: the rows are the languages offered now.
    Q_INVOKABLE void reload();
    // Tests give the rows themselves.
    void setOptions(const QList<SpeechLocale::Option> &options);

Q_SIGNALS:
    void optionsChanged();
    void selectionChanged();

private:
    QList<SpeechLocale::Option> m_options;
    const QString m_header = QStringLiteral("Speech");
    const QString m_pickerTitle = QStringLiteral("Speech language");
};
