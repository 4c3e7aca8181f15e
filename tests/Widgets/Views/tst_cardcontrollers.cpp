// The editable cards and the image card's save: starting state, typing, the pick and swap rules,
// refetches that succeed, fail or come back after the card was replaced, echoes of the card's
// own changes; and the stateless cards' presenter.

#include "Widgets/Views/EquityCardController.h"
#include "Widgets/Views/FxCardController.h"
#include "Widgets/Views/ImageCardController.h"
#include "Widgets/Views/UnitCardController.h"
#include "Widgets/Views/WidgetCardPresenter.h"
#include "Widgets/Views/WidgetCardServices.h"

#include "Platform/Desktop/FileRevealer.h"
#include "Widgets/Payloads/WidgetCardModel.h"
#include "Widgets/WidgetHTTP.h"
#include "Widgets/WidgetImageDownloader.h"
#include "Widgets/WidgetMediaCache.h"

#include "FixtureHttpServer.h"

#include <QBuffer>
#include <QCoroTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <deque>

using namespace std::chrono_literals;

namespace {

// Answers each fetch with the next scripted result after `delay`; records the arguments.
template<typename Payload, typename... Arguments>
class ScriptedProvider : public WidgetProvider<Payload, Arguments...>
{
public:
    // Taken from the front, one for each fetch. A test may still push answers through its raw
    // pointer after the services have taken the provider.
    std::deque<std::optional<Payload>> answers; // nothing = a failure
    std::chrono::milliseconds delay {1}; // a real service always answers later
    QList<std::tuple<Arguments...>> calls;

    // The arguments come by value, so the coroutine keeps its own copies while it sleeps. The
    // cancel token is not read: cancelling does not shorten the delay or change the answer, so the
    // controller itself has to ignore an answer it no longer wants.
    QCoro::Task<WidgetResult<Payload>> fetch(Arguments... arguments, CancelToken) override
    {
        // Recorded before the first suspension, so a test can count the requests as soon as the
        // controller call returns, without running the event loop.
        calls.append(std::tuple<Arguments...>(arguments...));
        // Stays empty when the queue has run out as well as when the scripted entry is nothing;
        // both end in NetworkFailure below. A test in which each fetch must fail therefore scripts
        // no answers at all.
        std::optional<Payload> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        // Sleeping hands control back to the controller, which is what lets a test see loading()
        // as true right after a click. With a delay of zero the answer would be there before
        // fetch() returned.
        if (delay > 0ms)
            co_await QCoro::sleepFor(delay);
        if (!answer)
            co_return WidgetError(WidgetError::Code::NetworkFailure);
        co_return *answer;
    }
};
using FakeEquity = ScriptedProvider<EquityPayload, QString, EquityChartPeriod>;
using FakeFx = ScriptedProvider<FxPayload, QString, QString, std::optional<double>>;

// The period is a free text, not an enum value, so that a test can also pass labels such as "5y"
// or "max".
EquityPayload quote(const QString &period, double price = 189.2)
{
    EquityPayload p;
    p.symbol = u"AAPL"_qs;
    p.name = u"Apple Inc."_qs;
    p.price = price;
    p.currency = u"USD"_qs;
    p.changePercent = 1.42;
    p.sparkline = {1, 2, 3, 4};
    p.period = period;
    return p;
}

// Nothing is worked out here: `converted` is what the caller says, even where it disagrees with
// amount × rate, and an amount left out stays absent in the card. Tests use this to tell a stored
// figure from a computed one.
FxPayload conversion(const QString &base, const QString &quote, double rate,
                     std::optional<double> amount = std::nullopt,
                     std::optional<double> converted = std::nullopt)
{
    FxPayload p;
    p.base = base;
    p.quote = quote;
    p.rate = rate;
    p.amount = amount;
    p.converted = converted;
    return p;
}

// As with conversion(), the result is not checked against the value; 5 mi goes with 8.04672 km
// because one mile is 1.609344 km. Some tests overwrite the units afterwards to get another kind
// of card.
UnitPayload miles(double value, double result)
{
    UnitPayload p;
    p.category = u"length"_qs;
    p.value = value;
    p.fromUnit = u"mi"_qs;
    p.toUnit = u"km"_qs;
    p.result = result;
    p.formula = u"× 1.609"_qs;
    // Set so that unitTypingBothWays() can see it disappear from the payload the card reports
    // after an edit.
    p.sourceURL = QUrl(u"https://example.org/units"_qs);
    return p;
}

// The controllers take their card as JSON, so each test also passes its payload through the
// model's encoding and decoding before any text is compared.
template<typename Payload> QJsonObject coded(const Payload &payload)
{
    return WidgetCardModel(payload).toJson();
}

// The way back from coded(), for the argument a spy recorded. The caller must ask for the payload
// type the card really has, which the assertion checks. The payload is returned as a copy because
// the model it sits in ends with this function.
template<typename Payload> Payload decoded(const QVariant &card)
{
    const auto model = WidgetCardModel::fromJson(card.toJsonObject());
    Q_ASSERT(model && model->template as<Payload>());
    return *model->template as<Payload>();
}

} // namespace

// Each test builds its own controllers, hands them a card with setCard(), acts as the view would
// with setFocused(), setText(), pick() or swap(), and reads back the texts and the cardChange
// reports. A provider is installed only where a refetch is expected. Refetches finish in the event
// loop, so those tests wait with QTRY_VERIFY on the loading state.
class TestCardControllers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void equityStartsOnItsPeriod_data();
    void equityStartsOnItsPeriod();
    void equityCycleReportsOnce();
    void equityFailedCycleKeepsCard();
    void equityReplacedCardDropsRefetch();
    void equityEchoKeepsState();

    void fxStartingTexts_data();
    void fxStartingTexts();
    void fxTypingConvertsOtherField();
    void fxUnreadableTextClearsOtherField();
    void fxZeroRateChangesNothing();
    void fxPickRules();
    void fxRefetchUsesLiveAmount();
    void fxFailedRefetchRestoresPair();
    void fxReplacementWhileFocused();
    void fxReplacedCardDropsRefetch();
    void fxWithoutOwnerStillEdits();

    void unitStartingTexts();
    void unitTypingBothWays();
    void unitRefusesWhatItCannotConvert();
    void unitSwap();

    void imageSaveNotes();

    void presenterPicksViewAndTexts();
};

// Qt Test runs this after each test function and each data row, also when one has failed. The
// providers are reached through static setters and outlive the controllers, so a fake left in
// place would go on answering in the next test.
void TestCardControllers::cleanup()
{
    WidgetCardServices::setEquity(nullptr);
    WidgetCardServices::setFx(nullptr);
}

// Each row gives a period label as the card stores it and the chip text expected from it.
void TestCardControllers::equityStartsOnItsPeriod_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("chip");
    QTest::newRow("lower-case 1m") << "1m"
                                   << "1M";
    QTest::newRow("lower-case 5y") << "5y"
                                   << "5Y";
    // A label that names no known period, whether empty or "max", shows as one month instead of
    // leaving the chip blank.
    QTest::newRow("empty") << ""
                           << "1M";
    QTest::newRow("max") << "max"
                         << "1M";
}

void TestCardControllers::equityStartsOnItsPeriod()
{
    QFETCH(QString, label);
    QFETCH(QString, chip);
    EquityCardController controller;
    controller.setCard(coded(quote(label)));
    QCOMPARE(controller.periodLabel(), chip);
    // The spoken name is the fixed words plus the chip text, for example "Chart period 5Y".
    QCOMPARE(controller.chipAccessibleName(), u"Chart period "_qs + chip);
}

// Follows one click from 1M to 3M: the request goes out, a second click is dropped, the answer is
// reported once, and only then does loading end.
void TestCardControllers::equityCycleReportsOnce()
{
    auto provider = std::make_unique<FakeEquity>();
    // The services take ownership below, so this plain pointer is the only way left to read the
    // recorded calls. It is valid until another provider is set or cleanup() runs.
    FakeEquity *fake = provider.get();
    const EquityPayload fetched = quote(u"3M"_qs, 170);
    fake->answers.push_back(fetched);
    WidgetCardServices::setEquity(std::move(provider));

    EquityCardController controller;
    controller.setCard(coded(quote(u"1M"_qs)));
    QSignalSpy changes(&controller, &EquityCardController::cardChange);
    bool loadingWhenReported = false;
    // The spy stores only the signal's arguments. This slot runs inside the emission and so
    // catches the loading flag at that very moment.
    connect(&controller, &EquityCardController::cardChange, this,
            [&] { loadingWhenReported = controller.loading(); });

    controller.cyclePeriod();
    // No event loop has run since the click, so the fake is still asleep and the state cannot have
    // ended yet.
    QVERIFY(controller.loading());
    controller.cyclePeriod(); // the chip takes no clicks while loading
    QTRY_VERIFY(!controller.loading());

    // One call shows that the second click neither sent a request nor was queued for later; a
    // queued one would also have met an empty script.
    QCOMPARE(fake->calls.size(), 1);
    QCOMPARE(std::get<1>(fake->calls.first()), EquityChartPeriod::ThreeMonth);
    QCOMPARE(changes.size(), 1);
    QVERIFY(loadingWhenReported); // reported before the loading state ends
    // The owner gets the whole fetched payload, so it can store the card without asking the
    // controller for anything more.
    QCOMPARE(decoded<EquityPayload>(changes.first().first()), fetched);
    QCOMPARE(controller.periodLabel(), u"3M"_qs);
    QCOMPARE(controller.priceText(), u"170.00 USD"_qs);
}

// The click on 5Y asks for the period after it, which fails. The chip must show 5Y again, and the
// owner hears nothing, since the card it holds is still right.
void TestCardControllers::equityFailedCycleKeepsCard()
{
    WidgetCardServices::setEquity(std::make_unique<FakeEquity>()); // answers with failures
    EquityCardController controller;
    controller.setCard(coded(quote(u"5Y"_qs)));
    QSignalSpy changes(&controller, &EquityCardController::cardChange);
    controller.cyclePeriod();
    QTRY_VERIFY(!controller.loading());
    QCOMPARE(controller.periodLabel(), u"5Y"_qs);
    QCOMPARE(changes.size(), 0);
}

// An answer belongs to the card that asked for it. Here the card is replaced during the fetch, and
// the old card's 3M quote must reach neither the new card nor the owner.
void TestCardControllers::equityReplacedCardDropsRefetch()
{
    auto provider = std::make_unique<FakeEquity>();
    provider->answers.push_back(quote(u"3M"_qs, 170));
    // Set before the provider is moved away, and long enough for setCard() below to come well
    // before the answer.
    provider->delay = 50ms;
    WidgetCardServices::setEquity(std::move(provider));

    EquityCardController controller;
    controller.setCard(coded(quote(u"1M"_qs)));
    QSignalSpy changes(&controller, &EquityCardController::cardChange);
    controller.cyclePeriod();
    // Symbol, price and period all differ from the scripted answer, so comparing the whole payload
    // below reveals any part of the late quote that slips in.
    EquityPayload other = quote(u"1Y"_qs, 99);
    other.symbol = u"MSFT"_qs;
    controller.setCard(coded(other)); // a new card arrives while the old one refetches
    QTRY_VERIFY(!controller.loading());
    QCOMPARE(changes.size(), 0);
    QCOMPARE(controller.live(), std::optional(other));
    QCOMPARE(controller.periodLabel(), u"1Y"_qs);
}

// An owner that stores each change and passes it down again calls setCard() from within the
// controller's own cardChange, while the refetch is still finishing. The controller must take this
// as its own card coming back, not as a replacement, or the new period could be lost.
void TestCardControllers::equityEchoKeepsState()
{
    auto provider = std::make_unique<FakeEquity>();
    provider->answers.push_back(quote(u"3M"_qs, 170));
    WidgetCardServices::setEquity(std::move(provider));
    EquityCardController controller;
    controller.setCard(coded(quote(u"1M"_qs)));
    // the owner hands every change straight back
    connect(&controller, &EquityCardController::cardChange, &controller,
            &EquityCardController::setCard);
    controller.cyclePeriod();
    QTRY_VERIFY(!controller.loading());
    QCOMPARE(controller.periodLabel(), u"3M"_qs);
    QCOMPARE(controller.live()->price, 170.0);
}

// At a rate of 9.17, a card without an amount starts from 1 and shows 9.17; an amount of 250 gives
// 250 × 9.17 = 2292.50.
void TestCardControllers::fxStartingTexts_data()
{
    QTest::addColumn<QVariant>("amount");
    QTest::addColumn<QVariant>("converted");
    QTest::addColumn<QString>("baseText");
    QTest::addColumn<QString>("quoteText");
    QTest::newRow("neither") << QVariant() << QVariant() << "1"
                             << "9.17";
    QTest::newRow("amount only") << QVariant(250.0) << QVariant() << "250"
                                 << "2292.50";
    // 2000 is not 250 × 9.17, so this row proves that a stored result is shown as it is and not
    // computed again from the rate.
    QTest::newRow("converted wins") << QVariant(250.0) << QVariant(2000.0) << "250"
                                    << "2000";
}

void TestCardControllers::fxStartingTexts()
{
    QFETCH(QVariant, amount);
    QFETCH(QVariant, converted);
    QFETCH(QString, baseText);
    QFETCH(QString, quoteText);
    // An invalid variant stands for a figure the card does not have, which is not the same as a
    // figure of zero.
    const auto number = [](const QVariant &v) {
        return v.isValid() ? std::optional(v.toDouble()) : std::nullopt;
    };
    FxCardController controller;
    controller.setCard(
        coded(conversion(u"USD"_qs, u"SEK"_qs, 9.17, number(amount), number(converted))));
    QCOMPARE(controller.baseText(), baseText);
    QCOMPARE(controller.quoteText(), quoteText);
    // The rate line keeps four decimals, so 9.17 becomes 9.1700, unlike the amount fields.
    QCOMPARE(controller.rateLine(), u"1 USD = 9.1700 SEK"_qs);
    // The base menu's length is fixed here, so adding or removing a currency means changing this
    // number too.
    QCOMPARE(controller.baseCodes().size(), 32);
}

// The rate of 2 makes both directions easy to follow: typing in the base field multiplies, typing
// in the quote field divides.
void TestCardControllers::fxTypingConvertsOtherField()
{
    FxCardController controller;
    controller.setCard(coded(conversion(u"EUR"_qs, u"USD"_qs, 2, 1.0, 2.0)));
    QSignalSpy changes(&controller, &FxCardController::cardChange);

    // a change of a field without focus does nothing
    controller.setText(FxCardController::Base, u"7"_qs);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(controller.quoteText(), u"2"_qs);

    controller.setFocused(FxCardController::Base, true);
    // The comma is read as a decimal point: 1.5 × 2 = 3, which shows without decimals because it
    // is whole.
    controller.setText(FxCardController::Base, u"1,5"_qs);
    QCOMPARE(controller.baseText(), u"1,5"_qs); // the typed field keeps its text
    QCOMPARE(controller.quoteText(), u"3"_qs);
    QCOMPARE(changes.size(), 1);
    const FxPayload reported = decoded<FxPayload>(changes.last().first());
    QCOMPARE(reported.amount, std::optional(1.5));
    QCOMPARE(reported.converted, std::optional(3.0));

    // Focus moves to the quote field without the base field being told it lost it. From here on
    // the quote field is the source: 10 / 2 = 5 goes into the base field.
    controller.setFocused(FxCardController::Quote, true);
    controller.setText(FxCardController::Quote, u"10"_qs);
    QCOMPARE(controller.baseText(), u"5"_qs);
    QCOMPARE(controller.quoteText(), u"10"_qs);
    QCOMPARE(decoded<FxPayload>(changes.last().first()).amount, std::optional(5.0));

    // Return converts whatever the focus
    controller.setFocused(FxCardController::Quote, false);
    // With no field focused this stores only the text; the quote field follows when submit()
    // converts, 4 × 2 = 8.
    controller.setText(FxCardController::Base, u"4"_qs);
    controller.submit(FxCardController::Base);
    QCOMPARE(controller.quoteText(), u"8"_qs);
}

// A negative amount of money does not count as a number. Rather than leave an old result beside a
// text it does not belong to, the card empties the other field.
void TestCardControllers::fxUnreadableTextClearsOtherField()
{
    FxCardController controller;
    controller.setCard(coded(conversion(u"EUR"_qs, u"USD"_qs, 2, 1.0, 2.0)));
    QSignalSpy changes(&controller, &FxCardController::cardChange);
    controller.setFocused(FxCardController::Base, true);
    controller.setText(FxCardController::Base, u"-5"_qs);
    QCOMPARE(controller.quoteText(), QString());
    QCOMPARE(changes.size(), 1);
    const FxPayload reported = decoded<FxPayload>(changes.last().first());
    // The reported card drops both figures but keeps its pair and rate, so a later valid amount
    // can be converted without a refetch.
    QCOMPARE(reported.amount, std::nullopt);
    QCOMPARE(reported.converted, std::nullopt);
    QCOMPARE(reported.rate, 2.0);
}

// With a rate of 0 no useful result exists, and the way back would divide by zero. The edit is
// therefore not applied: the live amount stays 1 although the field was given 5, and no report
// goes out.
void TestCardControllers::fxZeroRateChangesNothing()
{
    FxCardController controller;
    controller.setCard(coded(conversion(u"EUR"_qs, u"USD"_qs, 0, 1.0, 0.0)));
    QSignalSpy changes(&controller, &FxCardController::cardChange);
    controller.setFocused(FxCardController::Base, true);
    controller.setText(FxCardController::Base, u"5"_qs);
    QCOMPARE(controller.quoteText(), u"0"_qs);
    QCOMPARE(controller.live()->amount, std::optional(1.0));
    QCOMPARE(changes.size(), 0);
}

// Three cases of choosing a code: the one already shown does nothing, the one on the other side
// turns the pair round, and a new one replaces its side. The last two need a fetch for the new
// rate.
void TestCardControllers::fxPickRules()
{
    auto provider = std::make_unique<FakeFx>();
    FakeFx *fake = provider.get();
    WidgetCardServices::setFx(std::move(provider));
    FxCardController controller;
    controller.setCard(coded(conversion(u"USD"_qs, u"SEK"_qs, 9.17, 20.0)));

    controller.pick(FxCardController::Base, u"USD"_qs); // the code it shows
    QVERIFY(!controller.loading());
    QCOMPARE(fake->calls.size(), 0);

    fake->answers.push_back(conversion(u"SEK"_qs, u"USD"_qs, 0.109, 20.0, 2.18));
    controller.pick(FxCardController::Base, u"SEK"_qs); // the other side's code: a swap
    // The menus show the new pair at once, before the answer arrives.
    QCOMPARE(controller.base(), u"SEK"_qs);
    QCOMPARE(controller.quote(), u"USD"_qs);
    QVERIFY(controller.loading());
    controller.swap(); // disabled while loading
    QTRY_VERIFY(!controller.loading());
    // One request for both the pick and the swap() after it: a second one would have turned the
    // pair back to USD and SEK.
    QCOMPARE(fake->calls.size(), 1);
    // The number in the base field stays and only its currency changes: the request is for 20 SEK,
    // not for the 183.40 SEK that 20 USD came to.
    QCOMPARE(fake->calls.first(),
             std::make_tuple(u"SEK"_qs, u"USD"_qs, std::optional<double>(20.0)));

    // 20 × 0.087 = 1.74. EUR is on neither side of the pair, so only the quote side changes and
    // SEK stays as the base.
    fake->answers.push_back(conversion(u"SEK"_qs, u"EUR"_qs, 0.087, 20.0, 1.74));
    controller.pick(FxCardController::Quote, u"EUR"_qs);
    QTRY_VERIFY(!controller.loading());
    QCOMPARE(std::get<1>(fake->calls.last()), u"EUR"_qs);
    QCOMPARE(controller.rateLine(), u"1 SEK = 0.0870 EUR"_qs);
    QCOMPARE(controller.quoteText(), u"1.74"_qs);
}

// Shows where the requested amount comes from when the base field cannot be read: first the card's
// own amount, then 1.
void TestCardControllers::fxRefetchUsesLiveAmount()
{
    auto provider = std::make_unique<FakeFx>();
    FakeFx *fake = provider.get();
    fake->answers.push_back(conversion(u"SEK"_qs, u"USD"_qs, 0.109, 250.0, 27.25));
    // This second answer is for the second controller below; both use the same provider, so the
    // order of the script matters.
    fake->answers.push_back(conversion(u"USD"_qs, u"SEK"_qs, 9.17, 1.0, 9.17));
    WidgetCardServices::setFx(std::move(provider));
    FxCardController controller;
    controller.setCard(coded(conversion(u"USD"_qs, u"SEK"_qs, 9.17, 250.0)));
    QSignalSpy changes(&controller, &FxCardController::cardChange);

    // the base field emptied: the live amount is asked for
    controller.setText(FxCardController::Base, QString());
    controller.swap();
    QTRY_VERIFY(!controller.loading());
    QCOMPARE(std::get<2>(fake->calls.first()), std::optional<double>(250.0));
    // The answer fills both fields again, the emptied one too: 250 × 0.109 = 27.25.
    QCOMPARE(controller.baseText(), u"250"_qs);
    QCOMPARE(controller.quoteText(), u"27.25"_qs);
    QCOMPARE(changes.size(), 1);

    // without any amount, 1
    FxCardController bare;
    bare.setCard(coded(conversion(u"SEK"_qs, u"USD"_qs, 0.109)));
    // The field is unreadable and this card has no amount either, so nothing is left to fall back
    // on but 1.
    bare.setText(FxCardController::Base, u"x"_qs);
    bare.swap();
    QTRY_VERIFY(!bare.loading());
    QCOMPARE(std::get<2>(fake->calls.last()), std::optional<double>(1.0));
}

// The picked code shows while the fetch runs, so a failure has to put the earlier pair back.
// Otherwise the menu would say EUR beside a rate that is for SEK.
void TestCardControllers::fxFailedRefetchRestoresPair()
{
    WidgetCardServices::setFx(std::make_unique<FakeFx>()); // every fetch fails
    FxCardController controller;
    controller.setCard(coded(conversion(u"USD"_qs, u"SEK"_qs, 9.17, 20.0)));
    QSignalSpy changes(&controller, &FxCardController::cardChange);
    controller.pick(FxCardController::Quote, u"EUR"_qs);
    QCOMPARE(controller.quote(), u"EUR"_qs);
    QTRY_VERIFY(!controller.loading());
    // the menus show the pair in force again, the card is unchanged and nothing is reported
    QCOMPARE(controller.quote(), u"SEK"_qs);
    QCOMPARE(controller.rateLine(), u"1 USD = 9.1700 SEK"_qs);
    QCOMPARE(controller.baseText(), u"20"_qs);
    QCOMPARE(changes.size(), 0);
}

// A new card must not overwrite what the user is typing. The pair and the rate line follow the new
// card at once, while both amount fields wait until focus has gone.
void TestCardControllers::fxReplacementWhileFocused()
{
    FxCardController controller;
    controller.setCard(coded(conversion(u"USD"_qs, u"SEK"_qs, 9.17, 20.0)));
    controller.setFocused(FxCardController::Base, true);
    controller.setText(FxCardController::Base, u"3"_qs);
    // This is the result for 3 USD, 3 × 9.17 = 27.51. At the new rate it would be 34.50, so the
    // comparison below shows that the quote field was not converted again.
    const QString quoteBefore = controller.quoteText();
    controller.setCard(coded(conversion(u"EUR"_qs, u"NOK"_qs, 11.5, 100.0)));
    QCOMPARE(controller.base(), u"EUR"_qs);
    QCOMPARE(controller.quote(), u"NOK"_qs);
    QCOMPARE(controller.rateLine(), u"1 EUR = 11.5000 NOK"_qs);
    QCOMPARE(controller.baseText(), u"3"_qs);
    QCOMPARE(controller.quoteText(), quoteBefore);

    controller.setFocused(FxCardController::Base, false);
    controller.setCard(coded(conversion(u"EUR"_qs, u"NOK"_qs, 11.5, 2.0)));
    QCOMPARE(controller.baseText(), u"2"_qs);
    // Without focus the new card's figures are taken over: 2 × 11.5 = 23.
    QCOMPARE(controller.quoteText(), u"23"_qs);
}

// Two ways for a card to go away during its refetch: another card takes its place, or the
// controller itself is destroyed.
void TestCardControllers::fxReplacedCardDropsRefetch()
{
    auto provider = std::make_unique<FakeFx>();
    provider->answers.push_back(conversion(u"SEK"_qs, u"USD"_qs, 0.109, 20.0, 2.18));
    provider->delay = 50ms;
    WidgetCardServices::setFx(std::move(provider));
    FxCardController controller;
    controller.setCard(coded(conversion(u"USD"_qs, u"SEK"_qs, 9.17, 20.0)));
    QSignalSpy changes(&controller, &FxCardController::cardChange);
    controller.swap();
    controller.setCard(coded(conversion(u"GBP"_qs, u"JPY"_qs, 190, 1.0)));
    QTRY_VERIFY(!controller.loading());
    QCOMPARE(changes.size(), 0);
    QCOMPARE(controller.base(), u"GBP"_qs);
    QCOMPARE(controller.rateLine(), u"1 GBP = 190.0000 JPY"_qs);

    // a card destroyed while its refetch runs is left alone by the late answer
    auto slow = std::make_unique<FakeFx>();
    slow->answers.push_back(conversion(u"SEK"_qs, u"USD"_qs, 0.109));
    slow->delay = 30ms;
    WidgetCardServices::setFx(std::move(slow));
    // Held by a pointer so that it can be destroyed in the middle of the test, while the provider
    // and its sleeping fetch live on.
    auto doomed = std::make_unique<FxCardController>();
    doomed->setCard(coded(conversion(u"USD"_qs, u"SEK"_qs, 9.17)));
    doomed->swap();
    doomed.reset();
    // Runs the event loop past the 30 ms delay so that the answer does arrive. No comparison
    // follows; what counts is that the late answer gets through without touching the destroyed
    // controller.
    QTest::qWait(60);
}

// An edit is applied to the controller's own live card first, so it does not depend on an owner
// sending the change back: 21 × 2 = 42.
void TestCardControllers::fxWithoutOwnerStillEdits()
{
    // nobody listens (the onboarding's demo card): the card still follows its own edits
    FxCardController controller;
    controller.setCard(coded(conversion(u"EUR"_qs, u"USD"_qs, 2)));
    controller.setFocused(FxCardController::Base, true);
    controller.setText(FxCardController::Base, u"21"_qs);
    QCOMPARE(controller.quoteText(), u"42"_qs);
    QCOMPARE(controller.live()->amount, std::optional(21.0));
}

// The stored result 8.04672 is shortened to 8.05 for display only; the live card keeps the full
// value.
void TestCardControllers::unitStartingTexts()
{
    UnitCardController controller;
    controller.setCard(coded(miles(5, 8.04672)));
    QCOMPARE(controller.fromText(), u"5"_qs);
    QCOMPARE(controller.toText(), u"8.05"_qs);
    QCOMPARE(controller.fromUnit(), u"mi"_qs);
    QCOMPARE(controller.category(), u"length"_qs);
}

// Typing in either field converts into the other, but the units stay where they are: typing
// kilometres changes the miles value, not the card's direction.
void TestCardControllers::unitTypingBothWays()
{
    UnitCardController controller;
    controller.setCard(coded(miles(5, 8.04672)));
    QSignalSpy changes(&controller, &UnitCardController::cardChange);

    controller.setFocused(UnitCardController::From, true);
    // The space groups the digits and is skipped when reading: 1000 × 1.609344 = 1609.344, shown
    // as 1609.
    controller.setText(UnitCardController::From, u"1 000"_qs);
    QCOMPARE(controller.fromText(), u"1 000"_qs);
    QCOMPARE(controller.toText(), u"1609"_qs);
    QCOMPARE(changes.size(), 1);
    const UnitPayload forward = decoded<UnitPayload>(changes.last().first());
    QCOMPARE(forward.value, 1000.0);
    QCOMPARE(forward.sourceURL, std::nullopt); // the card's own payloads carry no source

    controller.setFocused(UnitCardController::To, true);
    // 16.09344 / 1.609344 = 10, so the from-field is filled backwards from the typed result.
    controller.setText(UnitCardController::To, u"16,09344"_qs);
    QCOMPARE(controller.fromText(), u"10"_qs);
    QCOMPARE(controller.toText(), u"16,09344"_qs);
    const UnitPayload back = decoded<UnitPayload>(changes.last().first());
    // The value comes from floating-point arithmetic and may miss 10 by a tiny amount, so it is
    // compared with a tolerance.
    QVERIFY(qAbs(back.value - 10) < 1e-9);
    QCOMPARE(back.fromUnit, u"mi"_qs); // the direction stays
    QCOMPARE(back.toUnit, u"km"_qs);

    // a replacement while a field has focus keeps both texts
    UnitPayload celsius = miles(0, 32);
    celsius.category = u"temperature"_qs;
    celsius.fromUnit = u"°C"_qs;
    celsius.toUnit = u"°F"_qs;
    celsius.formula = u"°C × 9/5 + 32"_qs;
    // The to-field still has focus, so the units change to degrees while the from-field keeps 10
    // instead of the new card's 0.
    controller.setCard(coded(celsius));
    QCOMPARE(controller.fromUnit(), u"°C"_qs);
    QCOMPARE(controller.fromText(), u"10"_qs);
}

// Unlike the currency card, this one keeps the last good result when the text cannot be read; the
// other field is not emptied.
void TestCardControllers::unitRefusesWhatItCannotConvert()
{
    UnitCardController controller;
    controller.setCard(coded(miles(5, 8.04672)));
    QSignalSpy changes(&controller, &UnitCardController::cardChange);
    controller.setFocused(UnitCardController::From, true);
    // Both "inf" and "nan" can be read as floating-point values, so they have to be refused
    // separately from plain letters.
    for (const QString &text : {u""_qs, u"abc"_qs, u"1.2.3"_qs, u"inf"_qs, u"nan"_qs}) {
        controller.setText(UnitCardController::From, text);
        QCOMPARE(controller.toText(), u"8.05"_qs);
    }
    QCOMPARE(changes.size(), 0);

    UnitPayload unknown = miles(3, 4);
    // The card's texts can still be shown, but no conversion between these units is possible.
    // Typing and swap() must then both leave the live payload exactly as it came.
    unknown.fromUnit = u"parsec"_qs;
    unknown.toUnit = u"kg"_qs;
    UnitCardController odd;
    odd.setCard(coded(unknown));
    QSignalSpy oddChanges(&odd, &UnitCardController::cardChange);
    odd.setFocused(UnitCardController::From, true);
    odd.setText(UnitCardController::From, u"7"_qs);
    odd.swap();
    QCOMPARE(odd.live(), std::optional(unknown));
    QCOMPARE(odd.toText(), u"4"_qs);
    QCOMPARE(oddChanges.size(), 0);
}

// A swap exchanges the units and carries the to-field's number over to the from-field. Two swaps
// bring the first card back.
void TestCardControllers::unitSwap()
{
    UnitCardController controller;
    controller.setCard(coded(miles(5, 8.04672)));
    QSignalSpy changes(&controller, &UnitCardController::cardChange);
    controller.setText(UnitCardController::To, u"junk"_qs); // no focus: only the text changes
    controller.swap(); // an unreadable to-field moves the current result across
    QCOMPARE(controller.fromUnit(), u"km"_qs);
    QCOMPARE(controller.toUnit(), u"mi"_qs);
    QCOMPARE(controller.fromText(), u"8.05"_qs);
    // 8.04672 km / 1.609344 = 5 mi, so the first value returns on the other side.
    QCOMPARE(controller.toText(), u"5"_qs);
    QCOMPARE(changes.size(), 1);
    controller.swap();
    QCOMPARE(controller.fromUnit(), u"mi"_qs);
    QCOMPARE(controller.toUnit(), u"km"_qs);
    QCOMPARE(controller.fromText(), u"5"_qs);
}

// Runs real saves against a local server: one that works, one for a file the server does not have,
// and a card with nothing to save.
void TestCardControllers::imageSaveNotes()
{
    // Declared first so that it is destroyed last: the guard below has put the normal folder back
    // by the time this one is deleted.
    QTemporaryDir downloads;
    WidgetImageDownloader::setDownloadsFolderForTesting(downloads.path());
    auto restore = qScopeGuard([] { WidgetImageDownloader::setDownloadsFolderForTesting({}); });
    // Starts from an empty cache, so the picture has to come from the server.
    WidgetMediaCache::setShared(std::make_unique<WidgetMediaCache>());
    RecordingFileRevealer revealer;
    FileRevealer::setShared(&revealer);
    // Only an address was handed over. The guard is declared after the revealer and so runs before
    // it is destroyed, which keeps the shared pointer from dangling.
    auto restoreRevealer = qScopeGuard([] { FileRevealer::setShared(nullptr); });

    FixtureHttpServer server;
    QVERIFY(server.listen());
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Only this path has a route, so the save succeeds only if it uses the download address and
    // not the thumbnail's.
    server.route(u"/full.png"_qs, FixtureResponse::text(png, "image/png"));

    ImagePayload payload;
    payload.title = u"Harbour .webp"_qs;
    payload.imageURL = server.url(u"/thumb.png"_qs);
    payload.downloadURL = server.url(u"/full.png"_qs);
    payload.provider = u"commons"_qs;
    ImageCardController controller;
    controller.setCard(coded(payload));
    // The file ending is removed first and then the space before it, which leaves "Harbour".
    QCOMPARE(controller.displayTitle(), u"Harbour"_qs);
    QCOMPARE(controller.creditLine(), u"Commons"_qs);
    QVERIFY(controller.showsSave());

    QSignalSpy saved(&controller, &ImageCardController::saved);
    controller.download();
    QVERIFY(controller.downloading());
    QVERIFY(!controller.hasNote());
    QTRY_VERIFY(!controller.downloading());
    QCOMPARE(controller.downloadNote(), u"Saved to Downloads"_qs);
    QCOMPARE(saved.size(), 1);
    QVERIFY(saved.first().first().toString().startsWith(downloads.path()));
    QVERIFY(QFile::exists(saved.first().first().toString()));
    // The folder view is asked to show the saved file, once and with the same path the signal
    // carried.
    QCOMPARE(revealer.revealed, QStringList {saved.first().first().toString()});

    // the next save clears the note until it ends; a missing file fails
    payload.downloadURL = server.url(u"/gone.png"_qs);
    controller.setCard(coded(payload));
    controller.download();
    QVERIFY(!controller.hasNote());
    QTRY_VERIFY(!controller.downloading());
    QCOMPARE(controller.downloadNote(), u"Download failed"_qs);

    // The thumbnail address is still set, but without a download address no save is offered.
    payload.downloadURL.reset();
    controller.setCard(coded(payload));
    QVERIFY(!controller.showsSave());
}

// Shows that an empty text is not treated alike everywhere: some fields keep their place on the
// card, others disappear as if they were absent. One presenter takes all the cards in turn, so
// each setCard() must also clear what the last one left.
void TestCardControllers::presenterPicksViewAndTexts()
{
    WidgetCardPresenter presenter;
    SportsPayload match;
    match.homeTeam = u"Arsenal"_qs;
    match.awayTeam = u"Chelsea"_qs;
    // Only the home score is known. That is enough for the dash as separator, and the missing away
    // score is shown as a dash too.
    match.homeScore = u"2"_qs;
    match.status = u"LIVE"_qs;
    match.league = QString();
    presenter.setCard(coded(match));
    QCOMPARE(presenter.kind(), u"sports"_qs);
    QCOMPARE(presenter.viewFile(), u"SportsWidgetCard.qml"_qs);
    QVariantMap d = presenter.display();
    QCOMPARE(d.value(u"separator"_qs).toString(), u"\u2013"_qs);
    QCOMPARE(d.value(u"awayScore"_qs).toString(), u"\u2013"_qs);
    QVERIFY(d.value(u"statusLive"_qs).toBool());
    QVERIFY(d.value(u"hasLeague"_qs).toBool()); // an empty league keeps its place
    QVERIFY(!d.value(u"hasPeriods"_qs).toBool());
    QVERIFY(!d.value(u"hasFooter"_qs).toBool());

    NewsPayload news;
    news.title = u"Headline"_qs;
    news.publishedAt = u"12 Dec"_qs;
    // Set but empty, like the league above, yet a news summary in this state is hidden.
    news.summary = QString();
    presenter.setCard(coded(news));
    d = presenter.display();
    QVERIFY(!d.value(u"hasSummary"_qs).toBool());
    QVERIFY(!d.value(u"hasSource"_qs).toBool());
    QVERIFY(d.value(u"hasDate"_qs).toBool());

    DefinePayload entry;
    entry.word = u"serendipity"_qs;
    entry.phonetic = QString();
    entry.definition = u"luck"_qs;
    // Empty just like the phonetic text, but an example without words is dropped while the
    // phonetic line stays.
    entry.example = QString();
    entry.language = u"en"_qs;
    presenter.setCard(coded(entry));
    d = presenter.display();
    QVERIFY(d.value(u"hasPhonetic"_qs).toBool()); // present though empty
    QVERIFY(!d.value(u"hasPartOfSpeech"_qs).toBool());
    QVERIFY(!d.value(u"hasExample"_qs).toBool());

    // JSON that is not a card makes the presenter invalid and clears the view file, so the
    // dictionary card from before does not stay on screen.
    presenter.setCard(QJsonObject {{u"nonsense"_qs, 1}});
    QVERIFY(!presenter.valid());
    QCOMPARE(presenter.viewFile(), QString());
}

// The test class is declared in this source file, so its generated meta-object code has to be
// included at the end, after the full class definition.
QTEST_MAIN(TestCardControllers)
#include "tst_cardcontrollers.moc"
