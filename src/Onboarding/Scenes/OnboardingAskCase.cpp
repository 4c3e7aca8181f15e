/*
 * Holds the ask scene's sample questions and answers as fixed data, built in code on first use and
 * then shared by reference. all() fills the list, at() picks from it with wrap-around, and
 * widget() encodes a card for the two cases that have a payload. The wiki and sports details are
 * kept apart from the list, because a single case uses each of them. Images are stored as bare
 * asset names, which assetUrl() turns into resource addresses.
 */
#include "OnboardingAskCase.h"

#include "Onboarding/Kit/DemoScene.h"
#include "Widgets/Payloads/WidgetCardModel.h"

#include <QUrl>

namespace {

// Takes channels from 0 to 1. The casts keep the narrowing to float explicit.
QColor rgb(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b));
}

// The figures have to agree with each other and with the answer text: 22 degrees is also what the
// Lisbon answer says, and the hours stay between the low of 16 and the high of 24.
WeatherPayload lisbonWeather()
{
    WeatherPayload p;
    p.city = u"Lisbon"_qs;
    p.countryCode = u"PT"_qs;
    p.latitude = 38.72;
    p.longitude = -9.14;
    p.temperatureC = 22;
    p.weatherCode = 1;
    p.summary = u"Mostly clear"_qs;
    p.highC = 24;
    p.lowC = 16;
    p.hours = {{u"15"_qs, 22, 1}, {u"16"_qs, 23, 1}, {u"17"_qs, 22, 2},
               {u"18"_qs, 20, 2}, {u"19"_qs, 18, 3}, {u"20"_qs, 17, 3}};
    // Repeats the temperatures of the hours above in the same order, so a change to one list needs
    // the same change in the other.
    p.hourlyTempsC = {22, 23, 22, 20, 18, 17};
    p.sourceURL = QUrl(u"https://duckduckgo.com/?q=weather+Lisbon"_qs);
    // the demo's own moment, so the card reads the same in every recording
    p.fetchedAt = DemoScene::clockOrigin();
    return p;
}

EquityPayload aaplQuote()
{
    EquityPayload p;
    p.symbol = u"AAPL"_qs;
    p.name = u"Apple Inc."_qs;
    // Appears again as the last point of the sparkline and in the answer text, where the change of
    // 1.42 is rounded to 1.4%. Change them together.
    p.price = 278.42;
    p.currency = u"USD"_qs;
    p.changePercent = 1.42;
    p.sparkline = {262, 265, 268, 266, 270, 273, 271, 275, 277, 278.42};
    p.period = u"1M"_qs;
    p.sourceURL = QUrl(u"https://finance.yahoo.com/quote/AAPL"_qs);
    p.fetchedAt = DemoScene::clockOrigin();
    return p;
}

} // namespace

QJsonObject OnboardingAskCase::widget() const
{
    // There is no default branch, so a compiler that checks enum switches can point out a new Id
    // that nobody handled here.
    switch (id) {
    case Id::LisbonWeather:
        return WidgetCardModel(lisbonWeather()).toJson();
    case Id::AaplStock:
        return WidgetCardModel(aaplQuote()).toJson();
    case Id::WhoWas:
    case Id::BullsScore:
    case Id::ParisSights:
        break;
    }
    // An empty object tells the caller that this case has no coded card.
    return {};
}

// Built once, on the first call, and kept until the program ends, so references into the list stay
// valid. The order is the order in which the questions are played, and a case's position is its
// index for at().
const QList<OnboardingAskCase> &OnboardingAskCase::all()
{
    static const QList<OnboardingAskCase> cases = [] {
        QList<OnboardingAskCase> list;
        OnboardingAskCase lisbon;
        lisbon.id = Id::LisbonWeather;
        lisbon.questionText = u"Weather in Lisbon this weekend?"_qs;
        lisbon.answerMarkdown = u"Lisbon looks great this weekend — mild and sunny around "
                                "**22°C**. Pack a light jacket for evenings by the river. More "
                                "tips on [Visit Portugal](https://www.visitportugal.com/en)."_qs;
        lisbon.thumbSymbol = u"sun.max.fill"_qs;
        lisbon.thumbColors[0] = rgb(0.25, 0.55, 0.95);
        lisbon.thumbColors[1] = rgb(0.45, 0.75, 1.0);
        // The island takes this height while the answer shows, so a longer text or a taller card
        // needs a new value here.
        lisbon.answerHeight = 318;
        lisbon.extras = Extras::WidgetCard;
        list << lisbon;

        OnboardingAskCase aapl;
        aapl.id = Id::AaplStock;
        aapl.questionText = u"How is AAPL doing today?"_qs;
        aapl.answerMarkdown = u"Apple (**AAPL**) is up about **1.4%** today at **$278.42**, "
                              "holding near recent highs after a strong month. Services and "
                              "iPhone demand keep supporting the move — live quote on "
                              "[Yahoo Finance](https://finance.yahoo.com/quote/AAPL)."_qs;
        aapl.thumbSymbol = u"chart.line.uptrend.xyaxis"_qs;
        aapl.thumbColors[0] = rgb(0.15, 0.45, 0.28);
        aapl.thumbColors[1] = rgb(0.30, 0.72, 0.45);
        aapl.answerHeight = 268;
        aapl.extras = Extras::WidgetCard;
        list << aapl;

        OnboardingAskCase who;
        who.id = Id::WhoWas;
        who.questionText = u"Who was Orla Fenwick?"_qs;
        who.answerMarkdown = u"Orla Fenwick was an Irish architect and acoustic engineer who "
                             "shaped civic libraries, concert halls and public housing — from "
                             "the Harbour Library in Cork to the new Glass Arcade in Leeds. Full "
                             "bio on [Wikipedia](https://en.wikipedia.org/wiki/Orla_Fenwick)."_qs;
        who.thumbSymbol = u"person.fill"_qs;
        // The other cases leave this unset, which is why it is an optional and has to be tested
        // before use.
        who.thumbAsset = u"OnboardingWikipediaLogo"_qs;
        who.thumbColors[0] = rgb(0.35, 0.32, 0.55);
        who.thumbColors[1] = rgb(0.55, 0.48, 0.78);
        who.answerHeight = 278;
        who.extras = Extras::Wiki;
        list << who;

        OnboardingAskCase bulls;
        bulls.id = Id::BullsScore;
        bulls.questionText = u"Chicago Bulls last game score?"_qs;
        bulls.answerMarkdown = u"The **Chicago Bulls** beat the Lakers **112–108** at the United "
                               "Center. Solid fourth quarter closed it out — box score on "
                               "[ESPN](https://www.espn.com/nba/team/_/name/chi/chicago-bulls)."_qs;
        bulls.thumbSymbol = u"basketball.fill"_qs;
        bulls.thumbColors[0] = rgb(0.85, 0.25, 0.20);
        bulls.thumbColors[1] = rgb(0.95, 0.45, 0.25);
        bulls.answerHeight = 368;
        bulls.extras = Extras::Sports;
        list << bulls;

        OnboardingAskCase paris;
        paris.id = Id::ParisSights;
        paris.questionText = u"What to see in Paris?"_qs;
        paris.answerMarkdown = u"A few great picks — Louvre, Eiffel Tower, and a walk along the "
                               "Seine. More ideas from these guides:"_qs;
        paris.thumbSymbol = u"building.columns.fill"_qs;
        paris.thumbColors[0] = rgb(0.20, 0.35, 0.65);
        paris.thumbColors[1] = rgb(0.45, 0.60, 0.90);
        paris.answerHeight = 292;
        paris.extras = Extras::SourceOptions;
        // Filled for this case only. Each entry gives title, host and favicon in that order, the
        // favicon being an asset name without folder or extension.
        paris.sourceOptions = {
            {u"Lonely Planet — Paris"_qs, u"lonelyplanet.com"_qs,
             u"OnboardingFaviconLonelyPlanet"_qs},
            {u"TripAdvisor — Top attractions"_qs, u"tripadvisor.com"_qs,
             u"OnboardingFaviconTripAdvisor"_qs},
            {u"Wikipedia — Paris"_qs, u"wikipedia.org"_qs, u"OnboardingFaviconWikipedia"_qs},
        };
        list << paris;
        return list;
    }();
    return cases;
}

// C++ keeps the sign of the left operand in a remainder, so adding the count and reducing again
// brings negative indexes into range: -1 gives -1, then 4, then 4. An index of 7 gives 2, then 7,
// then 2.
const OnboardingAskCase &OnboardingAskCase::at(int index)
{
    const int count = int(all().size());
    return all().at(((index % count) + count) % count);
}

const OnboardingAskCase::Wiki &OnboardingAskCase::wiki()
{
    static const Wiki value {
        u"Orla Fenwick"_qs,
        u"Irish architect and acoustic engineer — known for her civic libraries, concert halls "
        "with celebrated sound and the public housing of her later years."_qs,
        u"OnboardingWikiPortrait"_qs};
    return value;
}

// The fields are filled by position and nearly all are strings, so two swapped lines would still
// compile. Home comes before away throughout, and the quarters add up to the final score:
// 28+31+24+29 is 112 and 26+27+30+25 is 108.
const OnboardingAskCase::Sports &OnboardingAskCase::sports()
{
    static const Sports value {u"Chicago Bulls"_qs,
                               u"LA Lakers"_qs,
                               u"112"_qs,
                               u"108"_qs,
                               u"OnboardingBullsBadge"_qs,
                               u"OnboardingLakersBadge"_qs,
                               u"FT"_qs,
                               u"NBA"_qs,
                               {u"Q1 28–26"_qs, u"Q2 31–27"_qs, u"Q3 24–30"_qs, u"Q4 29–25"_qs},
                               u"Dec 5 · United Center · 2025-26"_qs};
    return value;
}

// Adds the folder and the .svg ending, so asset names must be given without either. It only joins
// text and does not check that the image exists.
QString OnboardingAskCase::assetUrl(const QString &asset)
{
    return u"qrc:/onboarding/"_qs + asset + u".svg"_qs;
}
