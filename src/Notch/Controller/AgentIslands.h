#pragma once

#include "IslandSizing.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

class CalendarIslandModel;
class HomeUpcomingModel;
class NotificationAccess;
class ProposalDraftStore;
class ReminderArming;
class TaskStore;
class TasksIslandModel;

// What the island's agent screens stand on: the task store, the shared draft of proposed tasks,
// the reminder scheduler that arms tasks, and the desktop's answer on notifications. All of them
// outlive the island.
struct AgentIslandServices
{
    TaskStore &tasks;
    ProposalDraftStore &proposals;
    ReminderArming &reminders;
    NotificationAccess &notificationAccess;
};

// The personal agent's screens in the island: the tasks island (tasksModel), the calendar island
// (calendarModel), the ask home's list of today's tasks (homeUpcoming) and the proposals waiting
// for confirmation (proposalDraft). The island owns one for its whole run: it reads their counts
// for its sizes and has them read the store again when the agent or a reminder changed tasks.
class AgentIslands : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The island makes its agent screens.")

    Q_MOC_INCLUDE("Agent/Views/TasksIslandModel.h")
    Q_MOC_INCLUDE("Agent/Views/CalendarIslandModel.h")
    Q_MOC_INCLUDE("Agent/Views/HomeUpcomingModel.h")
    Q_MOC_INCLUDE("Agent/Proposals/ProposalDraftStore.h")
    Q_MOC_INCLUDE("Agent/Records/TaskStore.h")
    Q_PROPERTY(TasksIslandModel *tasksModel READ tasksModel CONSTANT)
    Q_PROPERTY(CalendarIslandModel *calendarModel READ calendarModel CONSTANT)
    Q_PROPERTY(HomeUpcomingModel *homeUpcoming READ homeUpcoming CONSTANT)
    Q_PROPERTY(ProposalDraftStore *proposalDraft READ proposalDraft CONSTANT)
    Q_PROPERTY(TaskStore *taskStore READ taskStore CONSTANT)

public:
    explicit AgentIslands(const AgentIslandServices &services, QObject *parent = nullptr);
    ~AgentIslands() override;

    TasksIslandModel *tasksModel() const { return m_tasksModel.get(); }
    CalendarIslandModel *calendarModel() const { return m_calendarModel.get(); }
    HomeUpcomingModel *homeUpcoming() const { return m_homeUpcoming.get(); }
    ProposalDraftStore *proposalDraft() const { return &m_proposals; }
    TaskStore *taskStore() const { return &m_tasks; }

    // what the island's sizes read
    int taskCount() const;
    IslandSizing::CalendarScope calendarScope() const;
    int calendarDayItemCount() const; // the day's items and the overdue ones
    int homeTodayCount() const;
    int proposalCount() const;

    // Both islands read the store again (the agent or a reminder's answer changed tasks).
    void reload();
    void reloadTasks();
    void reloadCalendar();
    // The tasks island shows the task (an id that names no task only opens the list).
    void focusTask(const QString &taskId);
    // Empties the draft and the utterance it came from.
    void discardProposals();

Q_SIGNALS:
    // A count the island's size depends on has changed, after the change has finished.
    void contentChanged();
    // The ask home's list of today's tasks has grown or shrunk.
    void homeTodayCountChanged();
    // The calendar's requests to show the tasks list or one task in it.
    void openTasksRequested();
    void focusTaskRequested(const QString &taskId);

private:
    void announceContentChange();

    TaskStore &m_tasks;
    ProposalDraftStore &m_proposals;
    std::unique_ptr<TasksIslandModel> m_tasksModel;
    std::unique_ptr<CalendarIslandModel> m_calendarModel;
    std::unique_ptr<HomeUpcomingModel> m_homeUpcoming;
    int m_homeTodayCount = 0;
    bool m_contentChangePending = false;
};
