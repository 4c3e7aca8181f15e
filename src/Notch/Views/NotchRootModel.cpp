#include "NotchRootModel.h"

#include "Notch/Controller/NotchViewModel.h"
#include "NotchViewModelFollower.h"

#include <QQmlEngine>

#include <algorithm>

NotchRootModel::NotchRootModel(QObject *parent)
    : QObject(parent)
{
    connect(&m_keyboardTarget, &ScreenKeyboardTarget::taskAsked, this,
            &NotchRootModel::keyboardToTaskAsked);
}

void NotchRootModel::setViewModel(NotchViewModel *vm)
{
    if (!followViewModel(m_vm, vm, this,
                         {&NotchViewModel::stateChanged,
                          &NotchViewModel::presentedContentChanged,
                          &NotchViewModel::chromeChanged,
                          &NotchViewModel::layoutSizeChanged,
                          {&NotchViewModel::answerActions, &AnswerActions::entriesChanged},
                          {&NotchViewModel::askPipeline, &AskPipeline::isStreamingChanged},
                          &NotchViewModel::contentOpacityChanged,
                          &NotchViewModel::isCollapsingChanged,
                          &NotchViewModel::geometryChanged},
                         &NotchRootModel::refresh))
        return;
    m_keyboardTarget.setViewModel(m_vm);
    Q_EMIT viewModelChanged();
    // what is presented already is there at once
    m_slots.present(m_vm ? m_vm->presentedScreen() : IslandState::Idle, IslandTransitions::None);
    refresh();
}

void NotchRootModel::followAnswerEnd()
{
    const bool finished = m_vm && m_vm->presentedScreen() == IslandState::Answering
        && m_vm->state() == IslandState::Answering && !m_vm->askPipeline()->isStreaming();
    if (!finished) {
        m_answerSettled = false;
        m_answerEnd.reset();
        return;
    }
    if (m_answerSettled || m_answerEnd)
        return;
    // The end of an answer has work of its own (a long answer laid out again, the history
    // written); what is made ahead for a follow-up waits until that is done.
    m_answerEnd = std::make_unique<QuietMoment>([this] {
        m_answerEnd.release()->deleteLater();
        // The script engine's garbage, collected now while nothing else happens, is not
        // collected in the step that asks the follow-up, which makes the next answer's screen.
        if (QQmlEngine *engine = qmlEngine(this))
            engine->collectGarbage();
        // What is made ahead waits for the quiet moment after: the collection and the making
        // would together fill more than a frame.
        m_answerEnd = std::make_unique<QuietMoment>([this] {
            m_answerEnd.release()->deleteLater();
            m_answerSettled = true;
            refresh();
        });
    });
}

void NotchRootModel::refresh()
{
    followAnswerEnd();
    const State next = compute();
    if (next == m_state) {
        // the island may have forgotten the height (a new answer, a finished one): it is told
        // again what is laid out now
        reportMeasuredHeight();
        return;
    }
    const bool screenChange = next.screen != m_state.screen;
    // every switch takes the key press before it, so one press moves the keyboard once
    const bool keyboardIntoNext = screenChange && m_pressWatch && m_pressWatch->takeKeyboardPress()
        && keyboardFollows(m_state, next);
    const QString keyboardTarget
        = screenChange ? m_keyboardTarget.take(m_state.screen, next.screen) : QString();
    m_state = next;
    // an aim holds on the screen it was taken on
    if (screenChange)
        m_aimedScreen = IslandState::Idle;
    // The content moves before the views hear of the new rules, so content on its way out keeps
    // the rules it had.
    if (screenChange)
        m_slots.present(next.screen, m_vm ? m_vm->screenTransition() : IslandTransitions::None);
    m_slots.prepare(next.preparedScreen);
    if (IslandScreenSlot *current = m_slots.current())
        current->setFillsHeight(next.fixedHeight);
    if (screenChange)
        Q_EMIT screenChanged();
    Q_EMIT changed();
    if (keyboardIntoNext)
        Q_EMIT keyboardIntoScreen(keyboardTarget);
    // a screen that starts keeping its own height reports the height it already has
    reportMeasuredHeight();
}

bool NotchRootModel::keyboardFollows(const State &from, const State &to)
{
    // a switch inside the open island; opening it is no switch the keyboard was in
    return from.showsContent && to.showsContent && isFeatureScreen(to.screen);
}

void NotchRootModel::keyboardToTaskAsked()
{
    // asked for from another screen, the task waits for the switch into the tasks
    if (!m_state.showsContent || m_state.screen != IslandState::Tasks)
        return;
    const QString target = m_keyboardTarget.take(IslandState::Tasks, IslandState::Tasks);
    // the keyboard moves inside the island alone, never out of another program's window
    if (!m_pressWatch || !m_pressWatch->windowActive())
        return;
    m_pressWatch->takeKeyboardPress();
    Q_EMIT keyboardIntoScreen(target);
}

void NotchRootModel::aimAt(IslandState screen)
{
    m_aimedScreen = screen;
    m_aimedFrom = m_state.screen;
    refresh();
}

void NotchRootModel::setPressWatch(KeyboardPressWatch *watch)
{
    if (m_pressWatch == watch)
        return;
    m_pressWatch = watch;
    Q_EMIT pressWatchChanged();
}

NotchRootModel::State NotchRootModel::compute() const
{
    State state;
    if (!m_vm)
        return state;
    state.screen = m_vm->presentedScreen();
    state.showsContent = m_vm->hasPresentedContent() && state.screen != IslandState::Idle;
    state.fixedHeight = state.showsContent && computeFixedHeight();
    state.bandHeight = std::max(m_vm->notchHeight(), minimumBandHeight);
    state.notchGapWidth = std::max(m_vm->notchWidth(), minimumNotchGap);
    state.chromeBand = computeChromeBand();
    state.contentInteractive = m_vm->state() != IslandState::Idle && m_vm->contentOpacity() > 0.5;
    state.preferAskFocus = m_vm->state() == IslandState::Listening
        || (m_vm->state() == IslandState::Answering && !m_vm->askPipeline()->isStreaming());
    state.askHomePrefersFocus = m_vm->state() == IslandState::Listening;
    state.opensOnTap = m_vm->state() == IslandState::Idle && !m_vm->hasPresentedContent()
        && !m_vm->isCollapsing();
    // While the island shows that it thinks, the answer's screen is made in steps between
    // frames: making it when the first words arrive would hold that frame back. Once an answer
    // is shown whole, the thinking screen is made the same way, for a follow-up question (kept
    // as the follow-up's stream starts, a moment before the island shows that it thinks).
    if (state.showsContent && state.screen == IslandState::Thinking
        && m_vm->state() == IslandState::Thinking)
        state.preparedScreen = IslandState::Answering;
    else if (state.showsContent && state.screen == IslandState::Answering
             && m_vm->state() == IslandState::Answering
             && (m_answerSettled || m_state.preparedScreen == IslandState::Thinking))
        state.preparedScreen = IslandState::Thinking;
    else if (state.showsContent && m_aimedScreen != IslandState::Idle && m_aimedFrom == state.screen
             && m_aimedScreen != state.screen)
        state.preparedScreen = m_aimedScreen;
    // The ask home's height rule while it is shown or made ahead; on its way out it keeps the
    // one it had.
    const auto askHome = [](IslandState screen) {
        return IslandScreenSlots::shareContent(screen, IslandState::Thinking);
    };
    if (state.showsContent && askHome(state.screen))
        state.askHomeFillsHeight = state.fixedHeight;
    else if (askHome(state.preparedScreen))
        state.askHomeFillsHeight = askHomeOverflows();
    else
        state.askHomeFillsHeight = m_state.askHomeFillsHeight;
    return state;
}

bool NotchRootModel::computeFixedHeight() const
{
    const IslandSizing::Input in = m_vm->sizingInput();
    switch (m_vm->presentedScreen()) {
    case IslandState::Answering:
        return IslandSizing::answerNeedsScroll(in);
    case IslandState::History:
        return in.historyEntryCount > 0;
    case IslandState::Apps:
        // the install prompt takes the island's room, which its summary is fitted into
        return in.hasPendingMiniAppInstall || in.miniAppCount == 0 || in.miniAppCount >= 8;
    case IslandState::Tasks:
        return in.taskCount > 0;
    case IslandState::Calendar:
        return IslandSizing::calendarNeedsScroll(in);
    case IslandState::Proposals:
        return in.proposalCount > 0;
    case IslandState::Listening:
    case IslandState::Thinking:
        return askHomeOverflows();
    case IslandState::Idle:
    case IslandState::MiniApp:
        return false;
    }
    return false;
}

bool NotchRootModel::askHomeOverflows() const
{
    const IslandSizing::Input in = m_vm->sizingInput();
    return IslandSizing::askHomeIdealHeight(in) > IslandSizing::panelMaxHeight(in) + 0.5;
}

double NotchRootModel::bottomPadding() const
{
    switch (screen()) {
    case IslandState::Answering:
        return 16;
    case IslandState::MiniApp:
        return 11;
    default:
        return 14;
    }
}

NotchRootModel::ChromeBand NotchRootModel::computeChromeBand() const
{
    const bool presented = m_vm->hasPresentedContent();
    const IslandState screen = m_vm->presentedScreen();
    if (presented && (screen == IslandState::Answering || isFeatureScreen(screen)))
        return ChromeBand::WingBar;
    // An open island switching to the ask home presents it a moment before it takes its state:
    // the wing bar stays rather than being swapped for the collapse band and back.
    if (presented && (screen == IslandState::Listening || screen == IslandState::Thinking)
        && m_vm->state() != IslandState::Idle)
        return ChromeBand::WingBar;
    if (m_vm->state() == IslandState::Listening || m_vm->state() == IslandState::Thinking)
        return ChromeBand::WingBar;
    return m_vm->usesExpandedChrome() ? ChromeBand::CollapseTap : ChromeBand::None;
}

bool NotchRootModel::measuresContent() const
{
    // The tasks screen fills the island, but the island needs its natural height when it holds
    // no tasks (the banner and the empty state above one another).
    return showsContent()
        && ((!fixedHeight()
             && (screen() == IslandState::Answering || screen() == IslandState::MiniApp))
            || screen() == IslandState::Tasks);
}

void NotchRootModel::setContentHeight(double height)
{
    if (m_contentHeight == height)
        return;
    m_contentHeight = height;
    Q_EMIT contentHeightChanged();
    reportMeasuredHeight();
}

void NotchRootModel::reportMeasuredHeight()
{
    if (!m_vm || !measuresContent() || m_contentHeight <= 0)
        return;
    const double height = m_contentHeight + topPadding() + bottomPadding();
    if (screen() == IslandState::MiniApp)
        m_vm->miniAppHost()->updateMiniAppMeasuredHeight(height);
    else if (screen() == IslandState::Tasks)
        m_vm->updateMeasuredTasksHeight(height);
    else
        m_vm->updateMeasuredAnswerHeight(height);
}
