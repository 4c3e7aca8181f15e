#pragma once

#include "Onboarding/Kit/DemoScene.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The fourth page's scene: in a mock Claude chat the user asks for a mini-app, Claude builds it,
// the island offers to install it, the installed Focus Timer runs in the island, and a gallery of
// example apps follows; 22.45 s a turn.
class OnboardingAppsDemoModel : public DemoScene
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(Phase phase READ phase NOTIFY frameChanged)
    Q_PROPERTY(bool installPressed READ installPressed NOTIFY frameChanged)
    Q_PROPERTY(int timerSeconds READ timerSeconds NOTIFY frameChanged)
    Q_PROPERTY(bool timerRunning READ timerRunning NOTIFY frameChanged)
    // The focus timer's time as its digits roll from the count before (0 to 1, 0.2 s linear,
    // counting up: the old digit leaves upwards as the new one comes in from below). Once the
    // roll is over the text before is the text itself.
    Q_PROPERTY(QString timeText READ timeText NOTIFY frameChanged)
    Q_PROPERTY(QString previousTimeText READ previousTimeText NOTIFY frameChanged)
    Q_PROPERTY(double timeRoll READ timeRoll NOTIFY frameChanged)
    Q_PROPERTY(int breathSeconds READ breathSeconds NOTIFY frameChanged)
    Q_PROPERTY(double breathProgress READ breathProgress NOTIFY frameChanged)
    Q_PROPERTY(int variantIndex READ variantIndex NOTIFY frameChanged)
    // how far each part is in: 0 gone, 1 in place
    Q_PROPERTY(double chatPresence READ chatPresence NOTIFY frameChanged)
    Q_PROPERTY(double islandPresence READ islandPresence NOTIFY frameChanged)
    Q_PROPERTY(double islandHeight READ islandHeight NOTIFY frameChanged)
    Q_PROPERTY(double installPresence READ installPresence NOTIFY frameChanged)
    Q_PROPERTY(double interactivePresence READ interactivePresence NOTIFY frameChanged)
    Q_PROPERTY(double galleryPresence READ galleryPresence NOTIFY frameChanged)
    Q_PROPERTY(double userBubblePresence READ userBubblePresence NOTIFY frameChanged)
    Q_PROPERTY(double loaderPresence READ loaderPresence NOTIFY frameChanged)
    Q_PROPERTY(double replyPresence READ replyPresence NOTIFY frameChanged)
    Q_PROPERTY(double spinnerPhase READ spinnerPhase NOTIFY frameChanged)
    // the focus timer's ring and the pacer's trace as they move
    Q_PROPERTY(double ringProgress READ ringProgress NOTIFY frameChanged)
    Q_PROPERTY(double breathTrace READ breathTrace NOTIFY frameChanged)
    // the gallery's cross-fade: the app leaving, the one coming, and how far it came
    Q_PROPERTY(int variantFrom READ variantFrom NOTIFY frameChanged)
    Q_PROPERTY(double variantMix READ variantMix NOTIFY frameChanged)
    // sample content
    Q_PROPERTY(QString claudePrompt READ claudePrompt CONSTANT)
    Q_PROPERTY(QStringList variantTitles READ variantTitles CONSTANT)
    Q_PROPERTY(QVariantList newsItems READ newsItems CONSTANT)
    Q_PROPERTY(QList<double> statsBars READ statsBars CONSTANT)
    Q_PROPERTY(QStringList statsDays READ statsDays CONSTANT)
    Q_PROPERTY(QList<double> fxSpark READ fxSpark CONSTANT)
    // layout constants the view reads
    Q_PROPERTY(double askInset READ askInsetConstant CONSTANT)
    Q_PROPERTY(double notchBand READ notchBandConstant CONSTANT)
    Q_PROPERTY(double topRadius READ topRadiusConstant CONSTANT)
    Q_PROPERTY(double islandWidth READ islandWidthConstant CONSTANT)

public:
    enum class Phase { Claude, Install, Interactive, Gallery };
    Q_ENUM(Phase)
    // the gallery's example apps, in this order
    enum class Variant { FocusTimer, BoxBreath, WorldNews, WeeklyStats, FxRates };
    Q_ENUM(Variant)

    static constexpr double AskInset = 14;
    static constexpr double NotchBand = 34;
    static constexpr double TopRadius = 19;
    static constexpr double BodyWidth = 400;
    static constexpr double IslandWidth = BodyWidth + 2 * TopRadius;
    static constexpr int FocusPreset = 45;
    static constexpr int VariantCount = 5;
    static inline const QString ClaudePrompt = QStringLiteral(
        "Build a Brimlet mini-app: Focus Timer — 25–90 min deep work with presets, session "
        "chart, Start / Pause.");

    static double islandHeightFor(Phase phase);
    // A variant from its raw value 0 to 4; nothing for any other.
    static std::optional<Variant> variant(int raw);
    static QString galleryTitle(Variant variant);

    explicit OnboardingAppsDemoModel(QObject *parent = nullptr);

    Phase phase() const { return m_phase; }
    bool showUserBubble() const { return m_showUserBubble; }
    bool showWorkingLoader() const { return m_showWorkingLoader; }
    bool showClaudeReply() const { return m_showClaudeReply; }
    bool installPressed() const { return m_installPressed; }
    int timerSeconds() const { return m_timerSeconds; }
    bool timerRunning() const { return m_timerRunning; }
    QString timeText() const;
    QString previousTimeText() const;
    double timeRoll() const { return m_timeRoll.shown(); }
    int breathSeconds() const { return m_breathSeconds; }
    double breathProgress() const { return m_breathProgress; }
    int variantIndex() const { return m_variantIndex; }
    double chatPresence() const { return m_chat.shown(); }
    double islandPresence() const { return m_island.shown(); }
    double islandHeight() const { return m_height.shown(); }
    double installPresence() const { return m_install.shown(); }
    double interactivePresence() const { return m_interactive.shown(); }
    double galleryPresence() const { return m_gallery.shown(); }
    double userBubblePresence() const { return m_userBubble.shown(); }
    double loaderPresence() const { return m_loader.shown(); }
    double replyPresence() const { return m_reply.shown(); }
    double spinnerPhase() const { return m_spinnerPhase; }
    double ringProgress() const { return m_ring.shown(); }
    double breathTrace() const { return m_trace.shown(); }
    int variantFrom() const { return m_variantFrom; }
    double variantMix() const { return m_variantMix.shown(); }

    QString claudePrompt() const { return ClaudePrompt; }
    QStringList variantTitles() const;
    QVariantList newsItems() const;
    QList<double> statsBars() const;
    QStringList statsDays() const;
    QList<double> fxSpark() const;

    double askInsetConstant() const { return AskInset; }
    double notchBandConstant() const { return NotchBand; }
    double topRadiusConstant() const { return TopRadius; }
    double islandWidthConstant() const { return IslandWidth; }

protected:
    std::vector<DemoStep> script() override;
    bool updateEffects(DemoTime now) override;

private:
    void reset();
    void setPhase(Phase phase);
    void setFlag(bool &flag, DemoValue &presence, bool on, const DemoCurve &curve);
    void setTimer(int seconds, bool running);
    void tick();
    void setBreath(int seconds, double progress);
    void setVariant(int index);

    Phase m_phase = Phase::Claude;
    bool m_showUserBubble = false;
    bool m_showWorkingLoader = false;
    bool m_showClaudeReply = false;
    bool m_installPressed = false;
    int m_timerSeconds = 2699;
    int m_previousTimerSeconds = 2699;
    bool m_timerRunning = false;
    int m_breathSeconds = 3;
    double m_breathProgress = 0.25;
    int m_variantIndex = 0;
    int m_variantFrom = 0;
    DemoValue m_chat {1};
    DemoValue m_island {0};
    DemoValue m_height;
    DemoValue m_install {0};
    DemoValue m_interactive {0};
    DemoValue m_gallery {0};
    DemoValue m_userBubble {0};
    DemoValue m_loader {0};
    DemoValue m_reply {0};
    DemoValue m_ring;
    DemoValue m_timeRoll {1};
    DemoValue m_trace;
    DemoValue m_variantMix {1};
    double m_spinnerPhase = 0;
};
