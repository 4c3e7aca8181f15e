#pragma once

#include "Onboarding/Kit/DemoScene.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <optional>

// The third page's scene: the mic turns red and pulses while a spoken sample sentence is written
// into the ask field, a spinner turns, then the island grows into a mock tasks island whose
// three tasks slide in and are filtered by the Home and Work chips; 13.342 s a turn.
class OnboardingTasksDemoModel : public DemoScene
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(Phase phase READ phase NOTIFY frameChanged)
    Q_PROPERTY(QString transcript READ transcript NOTIFY frameChanged)
    Q_PROPERTY(Chip selectedChip READ selectedChip NOTIFY frameChanged)
    Q_PROPERTY(bool micRecording READ micRecording NOTIFY frameChanged)
    // the recording mic's pulse: its opacity and scale this frame
    Q_PROPERTY(double micOpacity READ micOpacity NOTIFY frameChanged)
    Q_PROPERTY(double micScale READ micScale NOTIFY frameChanged)
    Q_PROPERTY(double islandHeight READ islandHeight NOTIFY frameChanged)
    Q_PROPERTY(double askPresence READ askPresence NOTIFY frameChanged)
    Q_PROPERTY(double tasksPresence READ tasksPresence NOTIFY frameChanged)
    Q_PROPERTY(double spinnerPresence READ spinnerPresence NOTIFY frameChanged)
    Q_PROPERTY(double spinnerPhase READ spinnerPhase NOTIFY frameChanged)
    // per chip (All, Home, Work): 1 highlighted, 0 not
    Q_PROPERTY(QList<double> chipHighlight READ chipHighlight NOTIFY frameChanged)
    // per task in list order: 1 listed, 0 gone
    Q_PROPERTY(QList<double> rowPresence READ rowPresence NOTIFY frameChanged)
    // each {title, project, due}
    Q_PROPERTY(QVariantList tasks READ taskList CONSTANT)
    Q_PROPERTY(QStringList chipLabels READ chipLabels CONSTANT)

    // layout constants the view reads
    Q_PROPERTY(double askInset READ askInsetConstant CONSTANT)
    Q_PROPERTY(double notchBand READ notchBandConstant CONSTANT)
    Q_PROPERTY(double topRadius READ topRadiusConstant CONSTANT)
    Q_PROPERTY(double bottomRadius READ bottomRadiusConstant CONSTANT)
    Q_PROPERTY(double islandWidth READ islandWidthConstant CONSTANT)
public:
    enum class Phase { AskIdle, Recording, Processing, Tasks };
    Q_ENUM(Phase)
    enum class Chip { All, Home, Work };
    Q_ENUM(Chip)

    struct DemoTask
    {
        QUuid id;
        QString title;
        Chip project = Chip::Home;
        std::optional<QString> due;
        bool operator==(const DemoTask &) const = default;
    };

    static constexpr double AskInset = 14;
    static constexpr double NotchBand = 34;
    static constexpr double TopRadius = 19;
    static constexpr double BottomRadius = 24;
    static constexpr double BodyWidth = 360;
    static constexpr double FieldHeight = 40;
    static constexpr double TasksHeight = 292;
    static inline const QString Utterance = QStringLiteral(
        "Buy milk tomorrow, send the report for work, and call the dentist Friday");

    static QString chipLabel(Chip chip);
    // "All", "Home", "Work" and nothing else
    static std::optional<Chip> chipFromLabel(const QString &label);
    static const QList<DemoTask> &demoTasks();
    // The tasks listed under `chip` once revealed, in list order.
    static QList<DemoTask> filteredTasks(Chip chip);
    static constexpr double IslandWidth = BodyWidth + 2 * TopRadius;
    static double islandHeightFor(Phase phase);

    explicit OnboardingTasksDemoModel(QObject *parent = nullptr);

    Phase phase() const { return m_phase; }
    QString transcript() const { return m_transcript; }
    Chip selectedChip() const { return m_chip; }
    const QSet<QUuid> &visibleTaskIds() const { return m_visible; }
    bool pulse() const { return m_pulse; }
    bool micRecording() const { return m_phase == Phase::Recording; }
    double micOpacity() const { return m_micOpacity; }
    double micScale() const { return m_micScale; }
    double islandHeight() const { return m_height.shown(); }
    double askPresence() const { return m_ask.shown(); }
    double tasksPresence() const { return 1 - m_ask.shown(); }
    double spinnerPresence() const { return m_spinner.shown(); }
    double spinnerPhase() const { return m_spinnerPhase; }
    QList<double> chipHighlight() const;
    QList<double> rowPresence() const;
    QVariantList taskList() const;
    QStringList chipLabels() const;

    double askInsetConstant() const { return AskInset; }
    double notchBandConstant() const { return NotchBand; }
    double topRadiusConstant() const { return TopRadius; }
    double bottomRadiusConstant() const { return BottomRadius; }
    double islandWidthConstant() const { return IslandWidth; }

protected:
    std::vector<DemoStep> script() override;
    bool updateEffects(DemoTime now) override;

private:
    void setPhase(Phase phase);
    void setChip(Chip chip);
    void reveal(const QUuid &id);
    void reset();
    void updateRows();

    Phase m_phase = Phase::AskIdle;
    QString m_transcript;
    QSet<QUuid> m_visible;
    Chip m_chip = Chip::All;
    bool m_pulse = false;
    DemoValue m_height;
    DemoValue m_ask {1};
    DemoValue m_spinner {0};
    std::array<DemoValue, 3> m_chips {DemoValue(1), DemoValue(0), DemoValue(0)};
    std::array<DemoValue, 3> m_rows {};
    DemoTime m_pulseSince {};
    double m_micOpacity = 1;
    double m_micScale = 1;
    double m_spinnerPhase = 0;
};
