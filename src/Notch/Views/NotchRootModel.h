#pragma once

#include "Chrome/KeyboardPressWatch.h"
#include "IslandScreenSlots.h"
#include "Notch/Controller/IslandState.h"
#include "QuietMoment.h"
#include "ScreenKeyboardTarget.h"

#include <QObject>
#include <QPointer>

#include <QtQml/qqmlregistration.h>
#include <memory>

class NotchViewModel;

// The rules of the island's root view (NotchRootView.qml): which screen's content is drawn and
// with which paddings, whether it fills the island's height (and scrolls itself) or keeps its own
// height, which band lies over the notch, whether the content takes clicks, where its measured
// height goes, and which screen's content is made ahead of its showing.
class NotchRootModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(NotchViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)

    Q_PROPERTY(IslandStateType::IslandState screen READ screen NOTIFY screenChanged)
    // the content drawn: the presented screen's, and during an animated switch the old one's
    Q_PROPERTY(IslandScreenSlots *screenSlots READ screenSlots CONSTANT)
    Q_PROPERTY(bool showsContent READ showsContent NOTIFY changed)
    Q_PROPERTY(bool fixedHeight READ fixedHeight NOTIFY changed)
    Q_PROPERTY(double sidePadding READ sidePadding CONSTANT)
    Q_PROPERTY(double topPadding READ topPadding NOTIFY changed)
    Q_PROPERTY(double bottomPadding READ bottomPadding NOTIFY changed)
    Q_PROPERTY(double bandHeight READ bandHeight NOTIFY changed)
    Q_PROPERTY(double notchGapWidth READ notchGapWidth NOTIFY changed)
    Q_PROPERTY(ChromeBand chromeBand READ chromeBand NOTIFY changed)
    Q_PROPERTY(bool contentInteractive READ contentInteractive NOTIFY changed)
    Q_PROPERTY(bool measuresContent READ measuresContent NOTIFY changed)
    // whether the presented screen's field takes the keyboard: the ask home's, or the finished
    // answer's follow-up field
    Q_PROPERTY(bool preferAskFocus READ preferAskFocus NOTIFY changed)
    // the ask home's own rules, which hold wherever it is: shown, made ahead of its showing (while
    // an answer is shown) or on its way out
    Q_PROPERTY(bool askHomePrefersFocus READ askHomePrefersFocus NOTIFY changed)
    Q_PROPERTY(bool askHomeFillsHeight READ askHomeFillsHeight NOTIFY changed)
    Q_PROPERTY(bool opensOnTap READ opensOnTap NOTIFY changed)
    // the presses in the island's window: a switch that follows a key pressed on a control of
    // the island (the first switch after it) was asked for from the keyboard
    Q_PROPERTY(
        KeyboardPressWatch *pressWatch READ pressWatch WRITE setPressWatch NOTIFY pressWatchChanged)
    // the presented screen's own height as laid out (paddings not included)
    Q_PROPERTY(
        double contentHeight READ contentHeight WRITE setContentHeight NOTIFY contentHeightChanged)

public:
    // what lies over the physical notch at the top of the island
    enum class ChromeBand { None, WingBar, CollapseTap };
    Q_ENUM(ChromeBand)

    static constexpr double sidePaddingValue = 33;
    static constexpr double minimumBandHeight = 24;
    static constexpr double minimumNotchGap = 120;

    explicit NotchRootModel(QObject *parent = nullptr);

    NotchViewModel *viewModel() const { return m_vm; }
    void setViewModel(NotchViewModel *vm);

    IslandState screen() const { return m_state.screen; }
    IslandScreenSlots *screenSlots() { return &m_slots; }
    bool showsContent() const { return m_state.showsContent; }
    bool fixedHeight() const { return m_state.fixedHeight; }
    double sidePadding() const { return sidePaddingValue; }
    double topPadding() const { return m_state.bandHeight + 8; }
    double bottomPadding() const;
    double bandHeight() const { return m_state.bandHeight; }
    double notchGapWidth() const { return m_state.notchGapWidth; }
    ChromeBand chromeBand() const { return m_state.chromeBand; }
    bool contentInteractive() const { return m_state.contentInteractive; }
    bool measuresContent() const;
    bool preferAskFocus() const { return m_state.preferAskFocus; }
    bool askHomePrefersFocus() const { return m_state.askHomePrefersFocus; }
    bool askHomeFillsHeight() const { return m_state.askHomeFillsHeight; }
    bool opensOnTap() const { return m_state.opensOnTap; }

    KeyboardPressWatch *pressWatch() const { return m_pressWatch; }
    void setPressWatch(KeyboardPressWatch *watch);

    double contentHeight() const { return m_contentHeight; }
    // While the answer or a mini-app keeps its own height, its height with the paddings goes to
    // the controller, which sizes the island to it.
    void setContentHeight(double height);

    // The user aims at a control that switches the island to `screen` (the pointer is over it, or
    // the keyboard on it): that screen's content is made ahead, in steps between frames, while
    // the screen shown now stays, so that the switch finds it made rather than making it in the
    // frame that starts the move. The aim holds until the island shows another screen; the
    // answer's screen, made ahead while the island thinks, comes first. Idle takes it back.
    Q_INVOKABLE void aimAt(IslandStateType::IslandState screen);

Q_SIGNALS:
    void viewModelChanged();
    void changed();
    void screenChanged();
    void contentHeightChanged();
    void pressWatchChanged();
    // A screen was switched to from the keyboard inside the open island: the control that had
    // the keyboard went with the old screen, so the view hands it to the row named `target` (the
    // task asked for, the app just left; ScreenKeyboardTarget), else to the new screen's first
    // control. Not for a switch by the pointer, and not for the ask home or an answer, whose
    // fields take the keyboard themselves. A task asked for while the tasks screen shows (a
    // reminder clicked) is handed over the same way, with no switch, while the island has the
    // keyboard.
    void keyboardIntoScreen(const QString &target);

private:
    struct State
    {
        IslandState screen = IslandState::Idle;
        bool showsContent = false;
        bool fixedHeight = false;
        double bandHeight = minimumBandHeight;
        double notchGapWidth = minimumNotchGap;
        ChromeBand chromeBand = ChromeBand::None;
        bool contentInteractive = false;
        bool preferAskFocus = false;
        bool askHomePrefersFocus = false;
        bool askHomeFillsHeight = false;
        bool opensOnTap = false;
        // the screen whose content is made ahead of its showing (Idle: none)
        IslandState preparedScreen = IslandState::Idle;

        friend bool operator==(const State &, const State &) = default;
    };
    State compute() const;
    bool computeFixedHeight() const;
    // whether the ask home is taller than the island can be
    bool askHomeOverflows() const;
    ChromeBand computeChromeBand() const;
    static bool keyboardFollows(const State &from, const State &to);
    // A task asked for while the tasks screen shows: its row gets the keyboard as a switch
    // would give it, if the island has the keyboard.
    void keyboardToTaskAsked();
    // Takes the view-model's new state; the views hear of it only when a rule's value changed.
    void refresh();
    void reportMeasuredHeight();
    // Notes when a finished answer's end has settled: its own work done, the main thread quiet.
    void followAnswerEnd();

    QPointer<NotchViewModel> m_vm;
    IslandScreenSlots m_slots;
    State m_state;
    double m_contentHeight = 0;
    QPointer<KeyboardPressWatch> m_pressWatch;
    ScreenKeyboardTarget m_keyboardTarget;
    // the screen aimed at, and the one shown when the aim was taken
    IslandState m_aimedScreen = IslandState::Idle;
    IslandState m_aimedFrom = IslandState::Idle;
    // the finished answer's end has settled; the wait for it while it runs
    bool m_answerSettled = false;
    std::unique_ptr<QuietMoment> m_answerEnd;
};
