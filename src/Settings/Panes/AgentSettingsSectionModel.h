#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The General pane's "Personal Agent" section: the one switch of the personal agent and the
// caption that says what it means. The switch is the stored setting the agent reads at each
// utterance, so a change applies to the next question asked.
class AgentSettingsSectionModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings window makes the section's model.")

    Q_PROPERTY(QString header READ header CONSTANT)
    Q_PROPERTY(QString toggleTitle READ toggleTitle CONSTANT)
    Q_PROPERTY(bool agentEnabled READ agentEnabled WRITE setAgentEnabled NOTIFY agentEnabledChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY agentEnabledChanged)

public:
    static inline const QString OnCaption
        = QStringLiteral("Ask can propose tasks and reminders. Confirm before anything is saved.");
    static inline const QString OffCaption
        = QStringLiteral("Off. Tasks and Calendar stay manual; Ask won\u2019t use agent tools.");

    explicit AgentSettingsSectionModel(QObject *parent = nullptr);

    QString header() const { return QStringLiteral("Personal Agent"); }
    QString toggleTitle() const { return QStringLiteral("Enable Personal Agent"); }

    // On while nothing is stored.
    bool agentEnabled() const;
    // Stores the value, also when it equals the default.
    void setAgentEnabled(bool enabled);
    QString caption() const { return agentEnabled() ? OnCaption : OffCaption; }

Q_SIGNALS:
    void agentEnabledChanged();
};
