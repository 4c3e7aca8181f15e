#pragma once

#include <QObject>
#include <QString>

// What one of the updater's windows says and which answer the user gave: a message with an OK
// button ("You're up to date!", an error), or an offer with the release notes and "Install
// Update" / "Later". UpdateDialog.qml shows it; closing the window is "Later".
class UpdateDialog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString headline READ headline CONSTANT)
    Q_PROPERTY(QString detail READ detail CONSTANT)
    Q_PROPERTY(QString notes READ notes CONSTANT)
    Q_PROPERTY(QString acceptText READ acceptText CONSTANT)
    Q_PROPERTY(QString rejectText READ rejectText CONSTANT)
    Q_PROPERTY(bool warning READ isWarning CONSTANT)

public:
    static UpdateDialog *upToDate(const QString &currentVersion);
    static UpdateDialog *error(const QString &message);
    static UpdateDialog *offer(const QString &version, const QString &currentVersion,
                               const QString &notes);

    QString title() const { return QStringLiteral("Software Update"); }
    QString headline() const { return m_headline; }
    QString detail() const { return m_detail; }
    QString notes() const { return m_notes; }
    QString acceptText() const { return m_acceptText; }
    // Empty for a message, which has one button.
    QString rejectText() const { return m_rejectText; }
    bool isWarning() const { return m_warning; }
    bool isFinished() const { return m_finished; }

    // The first answer counts; later ones (the window closing after a button) are ignored.
    Q_INVOKABLE void finish(bool accepted);

Q_SIGNALS:
    void finished(bool accepted);

private:
    UpdateDialog() = default;

    QString m_headline;
    QString m_detail;
    QString m_notes;
    QString m_acceptText = QStringLiteral("OK");
    QString m_rejectText;
    bool m_warning = false;
    bool m_finished = false;
};
