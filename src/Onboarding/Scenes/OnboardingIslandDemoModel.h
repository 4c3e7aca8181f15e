#pragma once

#include "Onboarding/Kit/DemoScene.h"

#include <QtQml/qqmlregistration.h>

// The first page's scene: the closed island hangs from the top of the demo desktop, the hint of
// the hot key fades in, the island opens to its wing bar and ask field with a blinking caret,
// and closes again; 8.06 s a turn.
class OnboardingIslandDemoModel : public DemoScene
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(Phase phase READ phase NOTIFY frameChanged)
    Q_PROPERTY(bool caretOn READ caretOn NOTIFY frameChanged)
    Q_PROPERTY(double islandWidth READ islandWidth NOTIFY frameChanged)
    Q_PROPERTY(double islandHeight READ islandHeight NOTIFY frameChanged)
    Q_PROPERTY(double topRadius READ topRadius NOTIFY frameChanged)
    Q_PROPERTY(double bottomRadius READ bottomRadius NOTIFY frameChanged)
    // the open island's wing bar and ask field: 0 gone, 1 shown
    Q_PROPERTY(double chromeOpacity READ chromeOpacity NOTIFY frameChanged)
    Q_PROPERTY(double keyHintOpacity READ keyHintOpacity NOTIFY frameChanged)
    Q_PROPERTY(double keyHintScale READ keyHintScale NOTIFY frameChanged)
    // points the hint sits below its place; it rises as it fades in
    Q_PROPERTY(double keyHintOffset READ keyHintOffset NOTIFY frameChanged)

    // layout constants the view reads
    Q_PROPERTY(double askInset READ askInsetConstant CONSTANT)
    Q_PROPERTY(double notchBand READ notchBandConstant CONSTANT)
public:
    enum class Phase { Idle, Hint, Expanded };
    Q_ENUM(Phase)

    static constexpr double IdleBodyWidth = 160;
    static constexpr double IdleHeight = 32;
    static constexpr double IdleTopRadius = 6;
    static constexpr double IdleBottomRadius = 14;
    static constexpr double ExpandedBodyWidth = 320;
    static constexpr double ExpandedTopRadius = 19;
    static constexpr double ExpandedBottomRadius = 24;
    static constexpr double AskInset = 14;
    static constexpr double NotchBand = 34;
    static constexpr double FieldHeight = 40;
    static constexpr int CaretBlinks = 12;

    struct Geometry
    {
        double width = 0;
        double height = 0;
        double topRadius = 0;
        double bottomRadius = 0;
    };
    static Geometry geometry(Phase phase);

    explicit OnboardingIslandDemoModel(QObject *parent = nullptr);

    Phase phase() const { return m_phase; }
    bool caretOn() const { return m_caretOn; }
    double islandWidth() const { return m_width.shown(); }
    double islandHeight() const { return m_height.shown(); }
    double topRadius() const { return m_topRadius.shown(); }
    double bottomRadius() const { return m_bottomRadius.shown(); }
    double chromeOpacity() const { return m_chrome.shown(); }
    double keyHintOpacity() const { return m_hintOpacity.shown(); }
    double keyHintScale() const { return m_hintScale.shown(); }
    double keyHintOffset() const { return m_hintOffset.shown(); }

    double askInsetConstant() const { return AskInset; }
    double notchBandConstant() const { return NotchBand; }

protected:
    std::vector<DemoStep> script() override;

private:
    void setPhase(Phase phase);
    void setCaretOn(bool on);

    Phase m_phase = Phase::Idle;
    bool m_caretOn = true;
    DemoValue m_width;
    DemoValue m_height;
    DemoValue m_topRadius;
    DemoValue m_bottomRadius;
    DemoValue m_chrome {0};
    DemoValue m_hintOpacity {0};
    DemoValue m_hintScale {0.94};
    DemoValue m_hintOffset {10};
};
