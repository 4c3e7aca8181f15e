/*
 * Steps through the onboarding pages and works out each page's texts from two things: the stored
 * index and the state of the island's hot key. Page moves go through setIndex(), and a change of
 * page or of that hot key ends in pageChanged, on which views can read the derived values again.
 * Notice, recorder offer and Ask title all rest on hotkeyState(), so they agree with each other.
 * finish() ends the flow.
 */
#include "OnboardingFlowModel.h"

#include "Platform/Files/Defaults.h"
#include "Platform/Input/GlobalHotkey.h"

#include <algorithm>

namespace {

const QString AskTitleWithKeys = u"Press %1, ask anything — short answers with sources"_qs;
const QString AskTitleWithoutKeys
    = u"Open the island, ask anything — short answers with sources"_qs;

} // namespace

OnboardingFlowModel::OnboardingFlowModel(GlobalHotkey *hotkey, QObject *parent)
    : QObject(parent)
    , m_hotkey(hotkey)
{
    // A new page changes the derived values too, so one signal covers both causes.
    connect(this, &OnboardingFlowModel::indexChanged, this, &OnboardingFlowModel::pageChanged);
    if (!hotkey)
        return;
    const auto changed = [this](const QString &name) {
        if (name == GlobalHotkey::ToggleIsland)
            Q_EMIT pageChanged();
    };
    connect(hotkey, &GlobalHotkey::shortcutChanged, this, changed);
    connect(hotkey, &GlobalHotkey::errorTextChanged, this, changed);
}

int OnboardingFlowModel::pageCount() const
{
    return int(OnboardingStep::all().size());
}

int OnboardingFlowModel::index() const
{
    // m_index may hold a number outside the pages; readers go through this clamp.
    return std::clamp(m_index, 0, pageCount() - 1);
}

void OnboardingFlowModel::setIndex(int index)
{
    if (index == m_index)
        return;
    // The signal follows the page shown, not the number stored. With five pages, going from 4 to 7
    // stores 7 but still shows the last page, so nothing is emitted.
    const int shown = this->index();
    m_index = index;
    if (this->index() != shown)
        Q_EMIT indexChanged();
}

const OnboardingStep &OnboardingFlowModel::step() const
{
    return OnboardingStep::all().at(index());
}

QString OnboardingFlowModel::title() const
{
    // Only the Ask page's title depends on the hot key: it names the keys only while they work.
    if (step().illustration != OnboardingIllustrationKind::Ask)
        return step().title;
    return hotkeyState() == HotkeyState::Works ? AskTitleWithKeys.arg(keysText())
                                               : AskTitleWithoutKeys;
}

QString OnboardingFlowModel::dotsAccessibleName() const
{
    return u"Step %1 of %2"_qs.arg(index() + 1).arg(pageCount());
}

QList<bool> OnboardingFlowModel::dots() const
{
    QList<bool> dots(pageCount(), false);
    // The clamped index keeps this inside the list as long as there is a page.
    dots[index()] = true;
    return dots;
}

QString OnboardingFlowModel::keysText() const
{
    // Unlike keyHintKeys(), this gives the default only without a hotkey object; a shortcut that
    // was cleared stays empty.
    const KeyCombination keys = m_hotkey
        ? m_hotkey->shortcut(GlobalHotkey::ToggleIsland)
        : GlobalHotkey::defaultShortcut(GlobalHotkey::ToggleIsland);
    return keys.displayText();
}

OnboardingFlowModel::HotkeyState OnboardingFlowModel::hotkeyState() const
{
    // The order matters: without an object the keys count as working, and an empty shortcut is
    // told apart from one that is set but not grabbed.
    if (!m_hotkey)
        return HotkeyState::Works;
    if (!m_hotkey->isAvailable())
        return HotkeyState::Unavailable;
    if (m_hotkey->shortcut(GlobalHotkey::ToggleIsland).isEmpty())
        return HotkeyState::NoKeys;
    return m_hotkey->isGrabbed(GlobalHotkey::ToggleIsland) ? HotkeyState::Works
                                                           : HotkeyState::Taken;
}

bool OnboardingFlowModel::namesHotkey() const
{
    // the first page's scene shows the key hint, the second page's headline names the keys
    return step().illustration == OnboardingIllustrationKind::Island
        || step().illustration == OnboardingIllustrationKind::Ask;
}

QString OnboardingFlowModel::hotkeyNotice() const
{
    if (!namesHotkey())
        return {};
    switch (hotkeyState()) {
    case HotkeyState::Works:
        return {};
    case HotkeyState::Unavailable:
        return u"This desktop does not let Brimlet use a hot key. Open the island from the "
               "tray menu's \"Open Island\", or give a desktop shortcut the command "
               "\"brimlet --toggle-island\"."_qs;
    case HotkeyState::NoKeys:
        return u"No hot key is set to open the island."_qs;
    case HotkeyState::Taken:
        break;
    }
    // m_hotkey is not null here, because hotkeyState() answers Works without one and that case has
    // returned.
    const QString reason = m_hotkey->errorText(GlobalHotkey::ToggleIsland);
    if (!reason.isEmpty())
        return reason;
    return u"%1 does not open the island: the desktop did not give it to Brimlet."_qs.arg(
        keysText());
}

bool OnboardingFlowModel::offersHotkeyRecorder() const
{
    if (!namesHotkey())
        return false;
    // Choosing other keys can help only in these two states; where hot keys are unavailable, the
    // notice points to other ways in.
    const HotkeyState state = hotkeyState();
    return state == HotkeyState::Taken || state == HotkeyState::NoKeys;
}

QStringList OnboardingFlowModel::keyHintKeys() const
{
    KeyCombination keys
        = m_hotkey ? m_hotkey->shortcut(GlobalHotkey::ToggleIsland) : KeyCombination {};
    // The hint shows the default keys rather than nothing when the shortcut is empty.
    if (keys.isEmpty())
        keys = GlobalHotkey::defaultShortcut(GlobalHotkey::ToggleIsland);
    return keys.displayParts();
}

void OnboardingFlowModel::primaryAction()
{
    // On the last page the button ends the flow and asks for the settings, while skip() ends it
    // without them.
    if (index() < pageCount() - 1)
        setIndex(std::min(index() + 1, pageCount() - 1));
    else
        finish(true);
}

void OnboardingFlowModel::goBack()
{
    // On the first page this sets the index it already has, so nothing happens.
    setIndex(std::max(index() - 1, 0));
}

void OnboardingFlowModel::goForward()
{
    setIndex(std::min(index() + 1, pageCount() - 1));
}

void OnboardingFlowModel::skip()
{
    if (!showsSkip())
        return;
    finish(false);
}

void OnboardingFlowModel::finish(bool openSettings)
{
    // Completion is recorded before the signal, so whoever handles finished already finds it set.
    Defaults::shared().setValue(CompletedKey, true);
    Q_EMIT finished(openSettings);
}

void OnboardingFlowModel::chooseHotkey()
{
    // The same test as the offer itself, so a call on another page or with working keys does
    // nothing.
    if (offersHotkeyRecorder())
        Q_EMIT hotkeySettingsRequested();
}
