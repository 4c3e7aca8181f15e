/*
 * Works out which buttons stand on the left and right of the island from the view model's state,
 * and carries out the action a button stands for. Changes in the view model lead to refresh(),
 * which computes both sides again, hands them to the two wing models and signals the sides that
 * differ. Presented content is considered before the island's state, so a screen's own buttons win
 * over those of the ask home. Actions return through trigger(), which calls the view model, while
 * aim() only tells the root model which screen an action would open.
 */
#include "IslandWingBarModel.h"

#include "IslandWingItems.h"

#include "Notch/Controller/NotchViewModel.h"
#include "NotchViewModelFollower.h"

namespace {

using Item = IslandWingBarModel::Item;
using Action = IslandWingBarModel::Action;

// The one kind of item here with a visible title; the chevron is the same for every target.
Item back(const QString &title, const QString &tooltip, Action action, bool enabled = true)
{
    return {
        QStringLiteral("back"), title, QStringLiteral("chevron.left"), tooltip, enabled, action};
}

// The title stays empty, so the tooltip is the only readable text of such an item.
Item icon(const QString &name, const QString &tooltip, Action action, bool enabled = true)
{
    return {QStringLiteral("icon"), QString(), name, tooltip, enabled, action};
}

QVariantList variants(const QList<Item> &items)
{
    QVariantList list;
    for (const Item &item : items)
        list.append(item.toVariant());
    return list;
}

} // namespace

QVariantMap IslandWingBarModel::Item::toVariant() const
{
    return {{QStringLiteral("kind"), kind},       {QStringLiteral("title"), title},
            {QStringLiteral("icon"), icon},       {QStringLiteral("tooltip"), tooltip},
            {QStringLiteral("enabled"), enabled}, {QStringLiteral("action"), int(action)}};
}

IslandWingBarModel::IslandWingBarModel(QObject *parent)
    : QObject(parent)
    , m_leftWing(new IslandWingItems(this))
    , m_rightWing(new IslandWingItems(this))
{
}

void IslandWingBarModel::setViewModel(NotchViewModel *vm)
{
    // These signals cover what leftItems() and rightItems() read: the state, the presented screen,
    // the history flag, streaming and recording. A new condition in either method needs its signal
    // here, or the buttons go stale.
    if (!followViewModel(
            m_vm, vm, this,
            {&NotchViewModel::stateChanged,
             &NotchViewModel::presentedContentChanged,
             {&NotchViewModel::askPipeline, &AskPipeline::answerCameFromHistoryChanged},
             {&NotchViewModel::askPipeline, &AskPipeline::isStreamingChanged},
             {&NotchViewModel::voiceInput, &VoiceInput::isRecordingVoiceChanged}},
            &IslandWingBarModel::refresh))
        return;
    Q_EMIT viewModelChanged();
    refresh();
}

void IslandWingBarModel::refresh()
{
    QList<Item> left = leftItems();
    QList<Item> right = rightItems();
    // Compared before the moves below overwrite the old lists.
    const bool leftChange = left != m_left;
    const bool rightChange = right != m_right;
    m_left = std::move(left);
    m_right = std::move(right);
    // Both sides are stored and handed on before either signal goes out, so a listener to
    // leftChanged that also reads the right side gets its new items.
    m_leftWing->setItems(m_left);
    m_rightWing->setItems(m_right);
    if (leftChange)
        Q_EMIT leftChanged();
    if (rightChange)
        Q_EMIT rightChanged();
}

QList<Item> IslandWingBarModel::leftItems() const
{
    if (!m_vm)
        return {};
    const QString home = QStringLiteral("Home");
    const QString backHome = QStringLiteral("Back to Home");
    // A presented screen without a case of its own falls out of the switch and is judged by the
    // island's state instead.
    if (m_vm->hasPresentedContent()) {
        switch (m_vm->presentedScreen()) {
        case IslandState::MiniApp:
            return {back(QStringLiteral("Apps"), QStringLiteral("Back to Apps"), Action::ShowApps)};
        case IslandState::Apps:
            return {back(home, backHome, Action::CloseApps)};
        case IslandState::Tasks:
            return {back(home, backHome, Action::CloseTasks)};
        case IslandState::Calendar:
            return {back(home, backHome, Action::CloseCalendar)};
        case IslandState::Proposals:
            return {back(home, QStringLiteral("Discard proposals"), Action::CancelProposals)};
        // The way back depends on where the answer came from: History if it was opened there,
        // otherwise Home. It is disabled while the answer streams, in step with the check in
        // trigger().
        case IslandState::Answering: {
            const bool fromHistory = m_vm->askPipeline()->answerCameFromHistory();
            return {back(fromHistory ? QStringLiteral("History") : home,
                         fromHistory ? QStringLiteral("Back to History") : backHome,
                         Action::AnswerBack, !m_vm->askPipeline()->isStreaming())};
        }
        case IslandState::History:
            return {back(home, backHome, Action::CloseHistory)};
        default:
            break;
        }
    }
    if (m_vm->state() == IslandState::Listening) {
        // The buttons stay visible during a voice recording but are disabled, so the wing keeps
        // its layout.
        const bool enabled = !m_vm->voiceInput()->isRecordingVoice();
        return {
            icon(QStringLiteral("checklist"), QStringLiteral("Tasks"), Action::ShowTasks, enabled),
            icon(QStringLiteral("calendar"), QStringLiteral("Calendar"), Action::ShowCalendar,
                 enabled)};
    }
    return {};
}

QList<Item> IslandWingBarModel::rightItems() const
{
    if (!m_vm)
        return {};
    // Tasks and Calendar each offer the other, which allows switching between them without going
    // home first. Other presented screens go on to the state checks below.
    if (m_vm->hasPresentedContent()) {
        if (m_vm->presentedScreen() == IslandState::Tasks)
            return {
                icon(QStringLiteral("calendar"), QStringLiteral("Calendar"), Action::ShowCalendar)};
        if (m_vm->presentedScreen() == IslandState::Calendar)
            return {icon(QStringLiteral("checklist"), QStringLiteral("Tasks"), Action::ShowTasks)};
    }
    // The spinner only shows progress: it is disabled and its action does nothing in trigger().
    if (m_vm->state() == IslandState::Thinking)
        return {{QStringLiteral("spinner"), {}, {}, {}, false, Action::None}};
    if (m_vm->state() == IslandState::Listening) {
        const bool enabled = !m_vm->voiceInput()->isRecordingVoice();
        return {
            icon(QStringLiteral("clock"), QStringLiteral("History"), Action::ShowHistory, enabled),
            icon(QStringLiteral("square.grid.2x2"), QStringLiteral("Apps"), Action::ShowApps,
                 enabled)};
    }
    return {};
}

QVariantList IslandWingBarModel::left() const
{
    return variants(m_left);
}

QVariantList IslandWingBarModel::right() const
{
    return variants(m_right);
}

QAbstractItemModel *IslandWingBarModel::leftWing() const
{
    return m_leftWing;
}

QAbstractItemModel *IslandWingBarModel::rightWing() const
{
    return m_rightWing;
}

void IslandWingBarModel::setRootModel(NotchRootModel *root)
{
    if (m_root == root)
        return;
    m_root = root;
    Q_EMIT rootModelChanged();
}

// Idle stands for "opens no screen", which is the result for every closing or back action, even
// AnswerBack when it leads to the history.
IslandState IslandWingBarModel::screenOpenedBy(Action action)
{
    switch (action) {
    case Action::ShowApps:
        return IslandState::Apps;
    case Action::ShowTasks:
        return IslandState::Tasks;
    case Action::ShowCalendar:
        return IslandState::Calendar;
    case Action::ShowHistory:
        return IslandState::History;
    case Action::None:
    case Action::CloseApps:
    case Action::CloseTasks:
    case Action::CloseCalendar:
    case Action::CancelProposals:
    case Action::AnswerBack:
    case Action::CloseHistory:
        break;
    }
    return IslandState::Idle;
}

void IslandWingBarModel::aim(Action action)
{
    const IslandState screen = screenOpenedBy(action);
    // ShowTasks aims the root model at Tasks, while CloseTasks maps to Idle and leaves it alone.
    // The view model is not touched here.
    if (m_root && screen != IslandState::Idle)
        m_root->aimAt(screen);
}

void IslandWingBarModel::trigger(Action action)
{
    if (!m_vm)
        return;
    switch (action) {
    case Action::None:
        return;
    case Action::ShowApps:
        m_vm->showApps();
        return;
    case Action::CloseApps:
        m_vm->closeApps();
        return;
    case Action::CloseTasks:
        m_vm->closeTasks();
        return;
    case Action::CloseCalendar:
        m_vm->closeCalendar();
        return;
    case Action::CancelProposals:
        m_vm->cancelProposals();
        return;
    case Action::AnswerBack:
        // Checked again although the button is disabled while streaming, so a direct call cannot
        // leave an answer midway either.
        if (m_vm->askPipeline()->isStreaming())
            return;
        if (m_vm->askPipeline()->answerCameFromHistory()) {
            // The flag is used up by this one step back, and cleared before the history is shown
            // so that it no longer describes the answer being left.
            m_vm->askPipeline()->setAnswerCameFromHistory(false);
            m_vm->showHistory();
        } else {
            // An answer that did not come from the history is left by starting a new topic.
            m_vm->askPipeline()->newTopic();
        }
        return;
    case Action::CloseHistory:
        m_vm->closeHistory();
        return;
    case Action::ShowTasks:
        m_vm->showTasks();
        return;
    case Action::ShowCalendar:
        m_vm->showCalendar();
        return;
    case Action::ShowHistory:
        m_vm->showHistory();
        return;
    }
}

void IslandWingBarModel::collapse()
{
    // Without a view model there is nothing to collapse and the call is ignored.
    if (m_vm)
        m_vm->collapse();
}
