#pragma once

#include "Onboarding/Kit/DemoScene.h"
#include "OnboardingAskCase.h"

#include <QColor>
#include <QJsonObject>
#include <QSizeF>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The second page's scene: the open island types a sample question into its ask field, thinks
// for a moment, grows into the answer with its thumbnail, text and card (the real weather and
// equity cards, or the look-alike ones), then shrinks back for the next of five questions.
class OnboardingAskDemoModel : public DemoScene
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int caseIndex READ caseIndex NOTIFY frameChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY frameChanged)
    Q_PROPERTY(QString typed READ typed NOTIFY frameChanged)
    Q_PROPERTY(double islandWidth READ islandWidth NOTIFY frameChanged)
    Q_PROPERTY(double islandHeight READ islandHeight NOTIFY frameChanged)
    // how far each part is in: 0 gone, 1 in place
    Q_PROPERTY(double askPresence READ askPresence NOTIFY frameChanged)
    Q_PROPERTY(double answerPresence READ answerPresence NOTIFY frameChanged)
    Q_PROPERTY(double spinnerPresence READ spinnerPresence NOTIFY frameChanged)
    Q_PROPERTY(double spinnerPhase READ spinnerPhase NOTIFY frameChanged)
    // the answer shown (it stays while the island shrinks away from it)
    Q_PROPERTY(QString answerQuestion READ answerQuestion NOTIFY frameChanged)
    Q_PROPERTY(QString answerText READ answerText NOTIFY frameChanged)
    Q_PROPERTY(bool answerIsStyled READ answerIsStyled NOTIFY frameChanged)
    Q_PROPERTY(QString thumbSymbol READ thumbSymbol NOTIFY frameChanged)
    Q_PROPERTY(QUrl thumbAsset READ thumbAsset NOTIFY frameChanged)
    Q_PROPERTY(bool thumbHasAsset READ thumbHasAsset NOTIFY frameChanged)
    Q_PROPERTY(QColor thumbFrom READ thumbFrom NOTIFY frameChanged)
    Q_PROPERTY(QColor thumbTo READ thumbTo NOTIFY frameChanged)
    Q_PROPERTY(Extras extras READ extras NOTIFY frameChanged)
    // the weather or equity card in its coded form; empty for the others
    Q_PROPERTY(QVariantMap widget READ widgetMap NOTIFY frameChanged)
    Q_PROPERTY(QVariantList sourceOptions READ sourceOptions NOTIFY frameChanged)
    // the look-alike cards' sample values
    Q_PROPERTY(QString wikiTitle READ wikiTitle CONSTANT)
    Q_PROPERTY(QString wikiExtract READ wikiExtract CONSTANT)
    Q_PROPERTY(QUrl wikiPortrait READ wikiPortrait CONSTANT)
    Q_PROPERTY(QString sportsHomeTeam READ sportsHomeTeam CONSTANT)
    Q_PROPERTY(QString sportsAwayTeam READ sportsAwayTeam CONSTANT)
    Q_PROPERTY(QString sportsHomeScore READ sportsHomeScore CONSTANT)
    Q_PROPERTY(QString sportsAwayScore READ sportsAwayScore CONSTANT)
    Q_PROPERTY(QUrl sportsHomeBadge READ sportsHomeBadge CONSTANT)
    Q_PROPERTY(QUrl sportsAwayBadge READ sportsAwayBadge CONSTANT)
    Q_PROPERTY(QString sportsStatus READ sportsStatus CONSTANT)
    Q_PROPERTY(QString sportsLeague READ sportsLeague CONSTANT)
    Q_PROPERTY(QStringList sportsPeriodLines READ sportsPeriodLines CONSTANT)
    Q_PROPERTY(QString sportsMeta READ sportsMeta CONSTANT)

    // layout constants the view reads
    Q_PROPERTY(double askInset READ askInsetConstant CONSTANT)
    Q_PROPERTY(double notchBand READ notchBandConstant CONSTANT)
    Q_PROPERTY(double topRadius READ topRadiusConstant CONSTANT)
    Q_PROPERTY(double bottomRadius READ bottomRadiusConstant CONSTANT)
public:
    enum class Phase { Idle, Typing, Thinking, Answer };
    Q_ENUM(Phase)
    enum class Extras { WidgetCard, Wiki, Sports, SourceOptions };
    Q_ENUM(Extras)

    static constexpr double AskInset = 14;
    static constexpr double NotchBand = 34;
    static constexpr double TopRadius = 19;
    static constexpr double BottomRadius = 24;
    static constexpr double AskBodyWidth = 320;
    static constexpr double AnswerBodyWidth = 400;
    static constexpr double FieldHeight = 40;

    explicit OnboardingAskDemoModel(QObject *parent = nullptr);

    int caseIndex() const { return m_caseIndex; }
    Phase phase() const { return m_phase; }
    QString typed() const { return m_typed; }
    double islandWidth() const { return m_width.shown(); }
    double islandHeight() const { return m_height.shown(); }
    double askPresence() const { return m_ask.shown(); }
    double answerPresence() const { return m_answer.shown(); }
    double spinnerPresence() const { return m_spinner.shown(); }
    double spinnerPhase() const { return m_spinnerPhase; }

    const OnboardingAskCase &current() const { return OnboardingAskCase::at(m_caseIndex); }
    const OnboardingAskCase &answered() const { return OnboardingAskCase::at(m_answerIndex); }
    QString answerQuestion() const { return answered().questionText; }
    QString answerText() const;
    bool answerIsStyled() const;
    QString thumbSymbol() const { return answered().thumbSymbol; }
    QUrl thumbAsset() const;
    bool thumbHasAsset() const { return answered().thumbAsset.has_value(); }
    QColor thumbFrom() const { return answered().thumbColors[0]; }
    QColor thumbTo() const { return answered().thumbColors[1]; }
    Extras extras() const { return Extras(answered().extras); }
    QJsonObject widget() const { return m_widget; }
    QVariantMap widgetMap() const { return m_widget.toVariantMap(); }
    QVariantList sourceOptions() const;
    QString wikiTitle() const;
    QString wikiExtract() const;
    QUrl wikiPortrait() const;
    QString sportsHomeTeam() const { return OnboardingAskCase::sports().homeTeam; }
    QString sportsAwayTeam() const { return OnboardingAskCase::sports().awayTeam; }
    QString sportsHomeScore() const { return OnboardingAskCase::sports().homeScore; }
    QString sportsAwayScore() const { return OnboardingAskCase::sports().awayScore; }
    QUrl sportsHomeBadge() const;
    QUrl sportsAwayBadge() const;
    QString sportsStatus() const { return OnboardingAskCase::sports().status; }
    QString sportsLeague() const { return OnboardingAskCase::sports().league; }
    QStringList sportsPeriodLines() const { return OnboardingAskCase::sports().periodLines; }
    QString sportsMeta() const { return OnboardingAskCase::sports().meta; }

    // The island's size in a phase, for the case shown.
    QSizeF islandSize(Phase phase, int caseIndex) const;

    double askInsetConstant() const { return AskInset; }
    double notchBandConstant() const { return NotchBand; }
    double topRadiusConstant() const { return TopRadius; }
    double bottomRadiusConstant() const { return BottomRadius; }

protected:
    std::vector<DemoStep> script() override;
    bool updateEffects(DemoTime now) override;

private:
    void setPhase(Phase phase);
    void setCase(int index);
    void setTyped(const QString &typed);
    void moveIsland();

    int m_caseIndex = 0;
    int m_answerIndex = 0;
    Phase m_phase = Phase::Idle;
    QString m_typed;
    QJsonObject m_widget;
    DemoValue m_width;
    DemoValue m_height;
    DemoValue m_ask {1};
    DemoValue m_answer {0};
    DemoValue m_spinner {0};
    double m_spinnerPhase = 0;
};
