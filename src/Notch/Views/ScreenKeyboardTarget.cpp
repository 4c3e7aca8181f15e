/*
 * Notes the app shown last and the task asked for from the view-model's signals, and turns them
 * into a landing id for a screen switch. setViewModel() ties both notes to one view-model and
 * clears those of the one before. take() answers from them and spends the task, whichever screen
 * the switch leads to.
 */
#include "ScreenKeyboardTarget.h"

#include "Agent/Views/TasksIslandModel.h"
#include "Notch/Controller/AgentIslands.h"
#include "Notch/Controller/MiniAppHost.h"
#include "Notch/Controller/NotchViewModel.h"

ScreenKeyboardTarget::ScreenKeyboardTarget(QObject *parent)
    : QObject(parent)
{
}

void ScreenKeyboardTarget::setViewModel(NotchViewModel *vm)
{
    if (m_vm == vm)
        return;
    if (m_vm) {
        disconnect(m_vm->miniAppHost(), nullptr, this, nullptr);
        disconnect(m_vm->agentIslands()->tasksModel(), nullptr, this, nullptr);
    }
    m_vm = vm;
    m_appShown.clear();
    m_taskAsked.clear();
    if (!vm)
        return;
    connect(vm->miniAppHost(), &MiniAppHost::activeMiniAppChanged, this,
            &ScreenKeyboardTarget::noteAppShown);
    connect(vm->agentIslands()->tasksModel(), &TasksIslandModel::focusedTaskIdChanged, this,
            &ScreenKeyboardTarget::noteTaskAsked);
    // An app already open gave its signal before this connection, so it is noted here.
    noteAppShown();
}

void ScreenKeyboardTarget::noteAppShown()
{
    // With no app active the last id stays, for the way back to the list.
    if (const auto &app = m_vm->miniAppHost()->activeMiniApp())
        m_appShown = app->id();
}

void ScreenKeyboardTarget::noteTaskAsked()
{
    m_taskAsked = m_vm->agentIslands()->tasksModel()->focusedTaskIdText();
    Q_EMIT taskAsked();
}

QString ScreenKeyboardTarget::take(IslandState from, IslandState to)
{
    QString target;
    if (to == IslandState::Tasks)
        target = m_taskAsked;
    else if (to == IslandState::Apps && from == IslandState::MiniApp)
        target = m_appShown;
    else if (to == IslandState::MiniApp)
        target = MiniAppPageLanding;
    m_taskAsked.clear();
    return target;
}
