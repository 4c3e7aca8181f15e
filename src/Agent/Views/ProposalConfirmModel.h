#pragma once

#include "Agent/Dates/AgentCalendar.h"
#include "Agent/Proposals/TaskProposal.h"
#include "Agent/Records/AgentProject.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "Agent/Proposals/ProposalDraftStore.h"
#include "Agent/Records/TaskStore.h"

// The proposals screen: one editable card per proposal of the draft, before anything is saved.
// Every edit goes straight into the draft (a title change a moment later, after the keystroke
// that made it); the sheet keeps no state of its own, so the agent's own changes to the draft
// show at once. "Confirm all" and "Cancel" only ask the island (confirmRequested,
// cancelRequested), which runs the agent's confirm step or discards the draft.
class ProposalConfirmModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ProposalDraftStore *draft READ draft WRITE setDraft NOTIFY draftChanged)
    // the store whose projects the cards offer
    Q_PROPERTY(TaskStore *tasks READ tasks WRITE setTasks NOTIFY tasksChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY countChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY countChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY countChanged)

    Q_PROPERTY(QString headerTitle READ headerTitle CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
    Q_PROPERTY(QString confirmText READ confirmText CONSTANT)
    Q_PROPERTY(QString titlePlaceholder READ titlePlaceholder CONSTANT)
    Q_PROPERTY(QString removeToolTip READ removeToolTip CONSTANT)
    Q_PROPERTY(QString removeSymbol READ removeSymbol CONSTANT)
    Q_PROPERTY(QString checkDayText READ checkDayText CONSTANT)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        ProjectChipsRole, // [{id, name, chosen}] in the sheet's project order
        DueTextRole, // the date and time, or "No due"
        HasDueRole,
        CheckDayRole, // "Check day" follows the date: the day came from a bare weekday
        RemindRole,
        RemindTextRole, // "Remind" / "No remind"
        RemindSymbolRole, // "bell.fill" / "bell.slash"
    };

    // Seconds ahead of now that a reminder switched on for an undated proposal is set to.
    static constexpr qint64 RemindWithoutDueSeconds = 3600;

    explicit ProposalConfirmModel(ProposalDraftStore *draft = nullptr, TaskStore *tasks = nullptr,
                                  QObject *parent = nullptr);

    ProposalDraftStore *draft() const { return m_draft; }
    void setDraft(ProposalDraftStore *draft);
    TaskStore *tasks() const { return m_tasks; }
    void setTasks(TaskStore *tasks);

    // The project chips of every card, in this order (the unarchived projects, read when the
    // island builds the screen).
    void setProjects(const QList<AgentProject> &projects);
    // The unarchived projects of the task store (none without one).
    Q_INVOKABLE void loadProjects();
    // Dates are shown in the user's current calendar unless a test fixes one.
    void setCalendar(const std::optional<AgentCalendar> &calendar);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    QString countText() const { return QString::number(count()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    bool canConfirm() const { return !m_rows.isEmpty(); }

    QString headerTitle() const { return QStringLiteral("Confirm tasks"); }
    QString emptyText() const { return QStringLiteral("No proposals — nothing will be saved."); }
    QString cancelText() const { return QStringLiteral("Cancel"); }
    QString confirmText() const { return QStringLiteral("Confirm all"); }
    QString titlePlaceholder() const { return QStringLiteral("Title"); }
    QString removeToolTip() const { return QStringLiteral("Remove proposal"); }
    QString removeSymbol() const { return QStringLiteral("xmark"); }
    QString checkDayText() const { return QStringLiteral("Check day"); }

    // "Mar 5, 3:30 PM" in US English: abbreviated month, day, hour and minutes in the locale's
    // order and clock, in the calendar's zone.
    static QString dueText(const QDateTime &due, const AgentCalendar &calendar);

    // The title as typed (not trimmed, may be empty), written after the current event; nothing
    // happens when the proposal is gone by then.
    Q_INVOKABLE void setTitle(const QString &proposalId, const QString &title);
    Q_INVOKABLE void remove(const QString &proposalId);
    Q_INVOKABLE void chooseProject(const QString &proposalId, const QString &projectId);
    // Switching the reminder on for an undated proposal dates it an hour ahead.
    Q_INVOKABLE void toggleRemind(const QString &proposalId);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void draftChanged();
    void tasksChanged();
    void countChanged();
    void confirmRequested();
    void cancelRequested();

private:
    void syncFromDraft();
    std::optional<TaskProposal> row(const QString &proposalId) const;
    AgentCalendar calendar() const;

    QPointer<ProposalDraftStore> m_draft;
    QPointer<TaskStore> m_tasks;
    QList<TaskProposal> m_rows; // the draft as the cards were last built
    QList<AgentProject> m_projects;
    std::optional<AgentCalendar> m_fixedCalendar;
};
