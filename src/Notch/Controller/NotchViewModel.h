#pragma once

#include "AgentIslands.h"
#include "AnswerActions.h"
#include "AnswerLinkPreview.h"
#include "AskDraft.h"
#include "AskPipeline.h"
#include "Chrome/IslandTransitions.h"
#include "ClaudeBridge.h"
#include "IdleRainbowCue.h"
#include "IslandNavigation.h"
#include "IslandServices.h"
#include "IslandSizing.h"
#include "IslandState.h"
#include "MiniAppHost.h"
#include "NotchGeometry.h"
#include "Platform/Time/Clock.h"
#include "VoiceInput.h"

#include <QDateTime>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class LLMProvider;
class SpeechEngine;

// The island's main-thread controller: which screen shows, how it opens, closes and is recalled,
// and how large it is. Every timed rule runs on Clock::shared(). Changes of animated values are
// tagged with the transition that carries them (layoutTransition, contentTransition), which the
// views read before they see the new value.
//
// What the island does on its screens lives in its parts, each a published sub-object that
// callers reach directly: the rainbow cue of the closed pill (idleRainbowCue), the ask field's
// text (askDraft), the ask with its runs and history entries (askPipeline), the actions on an
// answer and the history (answerActions), the answer's link thumbnail (answerLinkPreview), voice
// input (voiceInput), the agent's screens (agentIslands) and the mini-apps (miniAppHost). The
// parts reach the state machine through IslandNavigation, which the view-model implements.
//
// The island's size (layoutSize) is IslandSizing's answer for the state, the parts' published
// state and the heights the views measured. One place follows every one of those inputs and
// takes the new size when any of them changes, carried by the transition the change asks for;
// opening, closing, screen switches and hover set it with their own.
class NotchViewModel : public QObject, public IslandNavigation
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The island's view-model is created by the application.")

    Q_PROPERTY(IslandStateType::IslandState state READ state NOTIFY stateChanged)
    Q_PROPERTY(IslandStateType::IslandState presentedScreen READ presentedScreen NOTIFY
                   presentedContentChanged)
    Q_PROPERTY(bool hasPresentedContent READ hasPresentedContent NOTIFY presentedContentChanged)
    Q_PROPERTY(bool isCollapsing READ isCollapsing NOTIFY isCollapsingChanged)
    Q_PROPERTY(double contentOpacity READ contentOpacity NOTIFY contentOpacityChanged)
    Q_PROPERTY(bool expandedShape READ expandedShape NOTIFY expandedShapeChanged)
    Q_PROPERTY(QSizeF layoutSize READ layoutSize NOTIFY layoutSizeChanged)
    Q_PROPERTY(bool isHovering READ isHovering NOTIFY isHoveringChanged)
    Q_PROPERTY(int askFocusGeneration READ askFocusGeneration NOTIFY askFocusGenerationChanged)

    Q_PROPERTY(double notchWidth READ notchWidth NOTIFY geometryChanged)
    Q_PROPERTY(double notchHeight READ notchHeight NOTIFY geometryChanged)
    Q_PROPERTY(bool hasNotch READ hasNotch NOTIFY geometryChanged)

    Q_PROPERTY(double askFieldHeight READ askFieldHeight NOTIFY askFieldHeightChanged)
    Q_PROPERTY(
        double measuredAnswerHeight READ measuredAnswerHeight NOTIFY measuredAnswerHeightChanged)

    Q_PROPERTY(IslandTransitions::Transition layoutTransition READ layoutTransition NOTIFY
                   layoutTransitionChanged)
    Q_PROPERTY(IslandTransitions::Transition contentTransition READ contentTransition NOTIFY
                   contentTransitionChanged)
    Q_PROPERTY(IslandTransitions::Transition screenTransition READ screenTransition NOTIFY
                   presentedContentChanged)

    // derived, for the views and the window controller
    Q_PROPERTY(bool showsIsland READ showsIsland NOTIFY chromeChanged)
    Q_PROPERTY(bool usesExpandedChrome READ usesExpandedChrome NOTIFY chromeChanged)
    Q_PROPERTY(bool forceOpaqueBackground READ forceOpaqueBackground NOTIFY chromeChanged)
    Q_PROPERTY(double hoverAccent READ hoverAccent NOTIFY chromeChanged)
    Q_PROPERTY(bool launchRainbowVisible READ launchRainbowVisible NOTIFY chromeChanged)
    Q_PROPERTY(double topRadius READ topRadius NOTIFY chromeChanged)
    Q_PROPERTY(double bottomRadius READ bottomRadius NOTIFY chromeChanged)

    // the parts
    Q_PROPERTY(IdleRainbowCue *idleRainbowCue READ idleRainbowCue CONSTANT)
    Q_PROPERTY(AskDraft *askDraft READ askDraft CONSTANT)
    Q_PROPERTY(AskPipeline *askPipeline READ askPipeline CONSTANT)
    Q_PROPERTY(AnswerActions *answerActions READ answerActions CONSTANT)
    Q_PROPERTY(AnswerLinkPreview *answerLinkPreview READ answerLinkPreview CONSTANT)
    Q_PROPERTY(VoiceInput *voiceInput READ voiceInput CONSTANT)
    Q_PROPERTY(AgentIslands *agentIslands READ agentIslands CONSTANT)
    Q_PROPERTY(MiniAppHost *miniAppHost READ miniAppHost CONSTANT)

public:
    using IslandState = ::IslandState;
    using Transition = IslandTransitions::Transition;

    // How long a closed screen can be brought back by opening the island again.
    static constexpr std::chrono::milliseconds recallWindow {15000};

    // The services, the provider and the speech engine (either may be null: asking or listening
    // then fails with an error) must outlive the view-model.
    NotchViewModel(const NotchGeometry &geometry, const IslandServices &services,
                   LLMProvider *provider = nullptr, SpeechEngine *speechEngine = nullptr,
                   QObject *parent = nullptr);
    ~NotchViewModel() override;

    // --- the parts
    IdleRainbowCue *idleRainbowCue() const { return m_idleRainbowCue.get(); }
    AskDraft *askDraft() const { return m_askDraft.get(); }
    AskPipeline *askPipeline() const { return m_askPipeline.get(); }
    AnswerActions *answerActions() const { return m_answerActions.get(); }
    AnswerLinkPreview *answerLinkPreview() const { return m_askPipeline->linkPreview(); }
    VoiceInput *voiceInput() const { return m_voiceInput.get(); }
    // the tasks and calendar islands, the home's list of today's tasks and the proposals
    AgentIslands *agentIslands() const { return m_agentIslands.get(); }
    // the installed apps, the open one, pins, deletes and installs, a page's requests
    MiniAppHost *miniAppHost() const { return m_miniAppHost.get(); }
    // the desktop-assistant gateway into the mini-app host
    ClaudeBridge *claudeBridge() const { return m_claudeBridge.get(); }
    // the parts, for those who follow their changes
    QList<QObject *> parts() const;

    // --- published state
    IslandState state() const override;
    // Closed, with no screen presented and no closing animation running.
    bool isClosedAtRest() const;
    std::optional<IslandState> presentedContent() const override;
    IslandState presentedScreen() const;
    bool hasPresentedContent() const;
    bool isCollapsing() const override;
    double contentOpacity() const;
    bool expandedShape() const;
    QSizeF layoutSize() const;
    bool isHovering() const;
    int askFocusGeneration() const;

    const NotchGeometry &geometry() const;
    void setGeometry(const NotchGeometry &geometry);
    double notchWidth() const;
    double notchHeight() const;
    bool hasNotch() const;

    double askFieldHeight() const;
    double measuredAnswerHeight() const;

    Transition layoutTransition() const;
    Transition contentTransition() const;
    // What carried the last change of the presented screen: ScreenSwap for an animated switch,
    // None when the content changed at once (opening, closing, a quiet switch, reduced motion).
    Transition screenTransition() const;

    // On Clock::elapsed(): setting the system clock back changes neither.
    std::optional<std::chrono::milliseconds> ignoreOutsideUntil() const;
    std::optional<std::chrono::milliseconds> collapsedAt() const;
    std::optional<IslandState> collapsedFromScreen() const override;
    bool backgroundAskPending() const override;

    // --- derived
    bool showsIsland() const;
    bool usesExpandedChrome() const;
    bool forceOpaqueBackground() const;
    double hoverAccent() const;
    bool launchRainbowVisible() const;
    // the outline's corner radii: the open island's, or the pill's growing with hover and cue
    double topRadius() const;
    double bottomRadius() const;

    // --- sizing: what IslandSizing is asked with now
    IslandSizing::Input sizingInput() const;

    // --- navigation
    Q_INVOKABLE void open();
    Q_INVOKABLE void collapse() override;
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void escape();
    Q_INVOKABLE void showApps() override;
    Q_INVOKABLE void closeApps();
    Q_INVOKABLE void showTasks() override;
    Q_INVOKABLE void closeTasks();
    Q_INVOKABLE void showCalendar();
    Q_INVOKABLE void closeCalendar();
    Q_INVOKABLE void showHistory();
    Q_INVOKABLE void closeHistory();
    Q_INVOKABLE void focusTaskFromNotification(const QString &taskId);
    // "Discard proposals", "Cancel" and Esc on the proposals: empties the draft, back to the ask.
    // A confirmation that is running goes on.
    Q_INVOKABLE void cancelProposals();

    // --- the sizing inputs the views report
    Q_INVOKABLE void updateMeasuredAnswerHeight(double height);
    // The answer's card as its view laid it out: the island is sized with this height, not the
    // kind's estimate, while the card is the one shown.
    Q_INVOKABLE void updateMeasuredCardHeight(const QJsonObject &card, double height);
    // The tasks screen's natural height: the island is at least this tall while it lists none.
    Q_INVOKABLE void updateMeasuredTasksHeight(double height);
    Q_INVOKABLE void updateAskFieldHeight(double height);
    // The pointer over the closed pill, which grows under it.
    Q_INVOKABLE void setHovering(bool hovering);

Q_SIGNALS:
    void stateChanged();
    void presentedContentChanged();
    void isCollapsingChanged();
    void contentOpacityChanged();
    void expandedShapeChanged();
    void layoutSizeChanged();
    void isHoveringChanged();
    void askFocusGenerationChanged();
    void geometryChanged();
    void askFieldHeightChanged();
    void measuredAnswerHeightChanged();
    void layoutTransitionChanged();
    void contentTransitionChanged();
    // Anything the derived chrome and the sizing read has changed, here or in a part.
    void chromeChanged();

private:
    // IslandNavigation, for the parts
    void showScreen(IslandState screen, Transition animation, bool animateContent) override;
    void switchScreenQuietly(IslandState screen) override;
    void stopCollapse() override;
    void bumpAskFocus() override;
    void resetMeasuredAnswerHeight() override;
    void beginSizeChange() override;
    void endSizeChange() override;
    void setBackgroundAskPending(bool pending) override;
    void markCollapsedNow(IslandState screen) override;
    void forgetCollapsedScreen() override;
    void reloadTaskModels() override;
    void ignoreOutsideFor(std::chrono::milliseconds grace) override;
    double screenHeight() const override;
    bool showsClosedIsland() const override;

    std::optional<IslandState> recalledScreen() const;
    void runCollapseFade(std::optional<IslandState> closed);
    QSizeF size(IslandState screen) const;

    // --- the island's size
    // Connects every input of the size, here and in the parts, to sizingInputChanged().
    void followSizingInputs();
    // An input of the size changed: the island takes its new size at once, carried by
    // `transition`, or when the outermost size change ends. A collapse holds the size itself.
    void sizingInputChanged(Transition transition);
    // The size the inputs give now, when it differs from the island's.
    void relayout(Transition transition);

    // setters that announce each assignment
    void setState(IslandState state);
    // Presents `screen` and takes it as the state, in one step.
    void setScreen(IslandState screen, Transition transition = Transition::None);
    void setPresentedContent(std::optional<IslandState> content,
                             Transition transition = Transition::None);
    void setIsCollapsing(bool collapsing);
    void setContentOpacity(double opacity, Transition transition);
    void setExpandedShape(bool expanded, Transition transition);
    void setLayoutSize(const QSizeF &size, Transition transition);
    void setIsHovering(bool hovering);
    void setLayoutTransition(Transition transition);
    void setContentTransition(Transition transition);
    void setMeasuredAnswerHeight(double height);

    NotchGeometry m_geometry;
    MotionPreference &m_motion;

    IslandState m_state = IslandState::Idle;
    std::optional<IslandState> m_presentedContent;
    bool m_isCollapsing = false;
    double m_contentOpacity = 0;
    bool m_expandedShape = false;
    QSizeF m_layoutSize;
    bool m_isHovering = false;
    int m_askFocusGeneration = 0;

    double m_askFieldHeight = 40;
    double m_measuredAnswerHeight = 0;
    struct MeasuredCard
    {
        QJsonObject card;
        double height = 0;
        bool operator==(const MeasuredCard &) const = default;
    };
    std::optional<MeasuredCard> m_measuredCard;
    double m_measuredTasksHeight = 0;

    // size changes under way, and the transition for the size they leave waiting
    int m_sizeChanges = 0;
    std::optional<Transition> m_waitingSizeTransition;
    // the answer as last seen: text streamed onto it lands at once, a new answer is animated
    quint64 m_sizedAnswerRevision = 0;

    Transition m_layoutTransition = Transition::None;
    Transition m_contentTransition = Transition::None;
    Transition m_screenTransition = Transition::None;

    std::optional<std::chrono::milliseconds> m_ignoreOutsideUntil;
    std::optional<std::chrono::milliseconds> m_collapsedAt;
    std::optional<IslandState> m_collapsedFromScreen;
    bool m_backgroundAskPending = false;
    ScheduledCall m_collapseFadeTask;

    std::unique_ptr<AgentIslands> m_agentIslands;
    std::unique_ptr<AskDraft> m_askDraft;
    // The parts go first when the view-model goes, while the state they reach is still whole.
    std::unique_ptr<IdleRainbowCue> m_idleRainbowCue;
    std::unique_ptr<AskPipeline> m_askPipeline;
    std::unique_ptr<AnswerActions> m_answerActions;
    std::unique_ptr<VoiceInput> m_voiceInput;
    std::unique_ptr<MiniAppHost> m_miniAppHost;
    std::unique_ptr<ClaudeBridge> m_claudeBridge; // routes into the host: goes before it
};
