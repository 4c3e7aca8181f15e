/*
 * Derives what a text input row displays (heights, placeholder, microphone, send colour, enabled
 * states) from the view model's draft, state, streaming and recording flags. Each followed signal
 * runs refresh(), which first lets tellIsland() pass on a held-back height or showing, then
 * recomputes the row's values and signals only if they differ from the last set. Reports from the
 * view travel the other way, through reportCapsuleHeight() and shown(), and both depend on
 * speaksForIsland(). Without a view model the getters fall back to a disabled, idle row.
 */
#include "AskInputRowModel.h"

#include "Chrome/IslandStyle.h"
#include "Notch/Controller/NotchViewModel.h"
#include "NotchViewModelFollower.h"

#include <algorithm>
#include <utility>

AskInputRowModel::AskInputRowModel(QObject *parent)
    : QObject(parent)
{
}

void AskInputRowModel::setViewModel(NotchViewModel *vm)
{
    if (!followViewModel(m_vm, vm, this,
                         {{&NotchViewModel::askDraft, &AskDraft::textChanged},
                          &NotchViewModel::stateChanged,
                          &NotchViewModel::presentedContentChanged,
                          {&NotchViewModel::askPipeline, &AskPipeline::isStreamingChanged},
                          {&NotchViewModel::voiceInput, &VoiceInput::isRecordingVoiceChanged},
                          &NotchViewModel::askFieldHeightChanged,
                          &NotchViewModel::askFocusGenerationChanged},
                         &AskInputRowModel::refresh))
        return;
    Q_EMIT viewModelChanged();
    refresh();
}

QVariantList AskInputRowModel::values() const
{
    // changed() is emitted only when this list differs, so a property left out of it could change
    // without its bindings being told.
    return {canSubmit(),   placeholder(),   fieldDisabled(),       minHeight(),  rowHeight(),
            fieldHeight(), bottomAligned(), buttonBottomPadding(), rowOpacity(), focusGeneration(),
            micIcon(),     micRecording(),  micEnabled(),          micTooltip(), sendColor()};
}

void AskInputRowModel::refresh()
{
    // Runs before the comparison because it may change the island's field height, which several of
    // the values are computed from.
    tellIsland();
    QVariantList next = values();
    if (next == m_values)
        return;
    // Stored before the signal, so a handler that leads back here compares against the new list.
    m_values = std::move(next);
    Q_EMIT changed();
}

void AskInputRowModel::setFollowUp(bool followUp)
{
    if (m_followUp == followUp)
        return;
    m_followUp = followUp;
    // followUp is not in values(), but flipping it moves minHeight() between 40 and 36, so
    // changed() still goes out.
    refresh();
}

bool AskInputRowModel::speaksForIsland() const
{
    if (!m_vm)
        return false;
    if (m_followUp)
        return true;
    const auto askHome = [](IslandState screen) {
        return screen == IslandState::Listening || screen == IslandState::Thinking;
    };
    return askHome(m_vm->state()) || askHome(m_vm->presentedScreen());
}

void AskInputRowModel::tellIsland()
{
    const bool speaks = speaksForIsland();
    // Only a step from false to true gets past this line; m_speaks is already updated, so a nested
    // refresh() does not send again.
    if (speaks == std::exchange(m_speaks, speaks) || !speaks)
        return;
    // made ahead and now presented: what was held back reaches the island
    if (m_capsuleHeight > 0)
        m_vm->updateAskFieldHeight(m_capsuleHeight);
    // Comes after the height, so the minimum in shown() is checked last.
    if (std::exchange(m_shownPending, false))
        shown();
}

bool AskInputRowModel::canSubmit() const
{
    return m_vm && !m_vm->askDraft()->text().trimmed().isEmpty()
        && m_vm->state() != IslandState::Thinking && !m_vm->askPipeline()->isStreaming();
}

QString AskInputRowModel::placeholder() const
{
    if (m_vm && m_vm->voiceInput()->isRecordingVoice())
        return QStringLiteral("Listening…");
    return m_followUp ? QStringLiteral("Ask a follow-up…") : QStringLiteral("Ask anything…");
}

bool AskInputRowModel::fieldDisabled() const
{
    if (!m_vm)
        return true;
    // Unlike the ask home's field, the follow-up field stays enabled in Thinking until streaming
    // starts, though canSubmit() refuses both.
    if (m_followUp)
        return m_vm->askPipeline()->isStreaming();
    return m_vm->state() == IslandState::Thinking || m_vm->askPipeline()->isStreaming();
}

double AskInputRowModel::fieldCapsule() const
{
    return m_vm ? m_vm->askFieldHeight() : minHeight();
}

double AskInputRowModel::rowHeight() const
{
    return m_followUp ? std::max(fieldCapsule(), 36.0) : fieldCapsule();
}

double AskInputRowModel::fieldHeight() const
{
    // A capsule of 40 gives 28; one of 30 gives the floor of 20, not 18.
    return std::max(fieldCapsule() - capsulePadding, fieldFloor);
}

// Each threshold is 8 above minHeight(), and a capsule exactly at it still counts as one line.
bool AskInputRowModel::bottomAligned() const
{
    // the field has grown beyond one line
    return fieldCapsule() > (m_followUp ? 44 : 48);
}

double AskInputRowModel::buttonBottomPadding() const
{
    if (!bottomAligned())
        return 0;
    return m_followUp ? 4 : 6;
}

double AskInputRowModel::rowOpacity() const
{
    return m_followUp && m_vm && m_vm->askPipeline()->isStreaming() ? 0.45 : 1;
}

int AskInputRowModel::focusGeneration() const
{
    return m_vm ? m_vm->askFocusGeneration() : 0;
}

QString AskInputRowModel::micIcon() const
{
    return micRecording() ? QStringLiteral("mic.fill") : QStringLiteral("mic");
}

bool AskInputRowModel::micRecording() const
{
    return m_vm && m_vm->voiceInput()->isRecordingVoice();
}

bool AskInputRowModel::micEnabled() const
{
    if (!m_vm)
        return false;
    if (m_followUp)
        return !m_vm->askPipeline()->isStreaming();
    return m_vm->state() != IslandState::Thinking && !m_vm->askPipeline()->isStreaming();
}

QString AskInputRowModel::micTooltip() const
{
    return micRecording() ? QStringLiteral("Stop and send") : QStringLiteral("Ask with voice");
}

QColor AskInputRowModel::sendColor() const
{
    QColor colour = canSubmit() ? IslandStyle::primary() : IslandStyle::secondary();
    colour.setAlphaF(colour.alphaF() * (canSubmit() ? 0.85f : 0.35f));
    return colour;
}

void AskInputRowModel::toggleVoice()
{
    if (m_vm && micEnabled())
        m_vm->voiceInput()->toggleVoiceInput();
}

void AskInputRowModel::reportCapsuleHeight(double height)
{
    // Kept even when sent at once, so tellIsland() has the latest height when the row next begins
    // to speak.
    m_capsuleHeight = height;
    if (speaksForIsland())
        m_vm->updateAskFieldHeight(height);
}

void AskInputRowModel::shown()
{
    if (!m_vm)
        return;
    if (!speaksForIsland()) {
        m_shownPending = true;
        return;
    }
    if (m_vm->askFieldHeight() < 40)
        m_vm->updateAskFieldHeight(40);
}
