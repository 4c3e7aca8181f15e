#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The five sample questions of the ask scene and everything their answers show: the question,
// the answer in inline markdown, the thumbnail, the island's height while answering, and what
// sits under the answer (a real weather or equity card, or one of the look-alike cards).
// Sample content only: nothing here is stored, coded into history or sent anywhere.
struct OnboardingAskCase
{
    enum class Id { LisbonWeather, AaplStock, WhoWas, BullsScore, ParisSights };
    enum class Extras { WidgetCard, Wiki, Sports, SourceOptions };

    struct SourceOption
    {
        QString title;
        QString host;
        QString favicon; // image asset
    };
    struct Wiki
    {
        QString title;
        QString extract;
        QString portraitAsset;
    };
    struct Sports
    {
        QString homeTeam;
        QString awayTeam;
        QString homeScore;
        QString awayScore;
        QString homeBadge;
        QString awayBadge;
        QString status;
        QString league;
        QStringList periodLines;
        QString meta;
    };

    Id id = Id::LisbonWeather;
    QString questionText;
    QString answerMarkdown;
    QString thumbSymbol;
    std::optional<QString> thumbAsset;
    QColor thumbColors[2];
    double answerHeight = 0;
    Extras extras = Extras::WidgetCard;
    QList<SourceOption> sourceOptions;

    // the weather and equity cases' card in its coded form, built afresh at each call; empty for
    // the others
    QJsonObject widget() const;

    static const QList<OnboardingAskCase> &all();
    // The case at `index` modulo 5.
    static const OnboardingAskCase &at(int index);

    static const Wiki &wiki();
    static const Sports &sports();
    // The resource address of an image asset ("OnboardingWikiPortrait").
    static QString assetUrl(const QString &asset);
};
