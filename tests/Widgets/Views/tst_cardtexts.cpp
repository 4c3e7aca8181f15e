// The numbers and texts the widget cards compute: typed amounts, field and label formats, the
// weather, equity, place, image, media and sports texts, the sparkline's points and the cached
// image's geometry.

#include "Widgets/Payloads/EquityPayload.h"
#include "Widgets/Views/CardAmounts.h"
#include "Widgets/Views/WeatherChrome.h"
#include "Widgets/Views/WidgetCachedImageItem.h"
#include "Widgets/Views/WidgetCardTexts.h"
#include "Widgets/Views/WidgetSparkline.h"

#include <QtTest>

using namespace WidgetCardTexts;

// The functions are called directly and their results compared with fixed values. Nothing is
// carried from one test to the next, and no services, signals or waiting are involved.
class TestCardTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedAmounts_data();
    void typedAmounts();
    void fxFieldFormat_data();
    void fxFieldFormat();
    void weatherTexts();
    void weatherChrome_data();
    void weatherChrome();
    void equityTexts();
    void periodsCycle();
    void shortTexts();
    void sportsTexts();
    void sparklinePoints_data();
    void sparklinePoints();
    void cachedImageGeometry();
};

// Each text goes through both parsers. They differ in one row only, the negative number: a
// temperature may be below zero, an amount of money may not.
void TestCardTexts::typedAmounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("unit"); // invalid = no number
    QTest::addColumn<QVariant>("fx");

    QTest::newRow("comma decimal") << "1,5" << QVariant(1.5) << QVariant(1.5);
    QTest::newRow("spaces around and inside") << " 1 000 " << QVariant(1000.0) << QVariant(1000.0);
    QTest::newRow("exponent") << "1e3" << QVariant(1000.0) << QVariant(1000.0);
    QTest::newRow("zero") << "0" << QVariant(0.0) << QVariant(0.0);
    // The hexadecimal form is accepted and gives 16; it is not refused because of the letter.
    QTest::newRow("hexadecimal") << "0x10" << QVariant(16.0) << QVariant(16.0);
    QTest::newRow("negative") << "-40" << QVariant(-40.0) << QVariant();
    QTest::newRow("empty") << "  " << QVariant() << QVariant();
    QTest::newRow("letters") << "abc" << QVariant() << QVariant();
    QTest::newRow("two points") << "1.2.3" << QVariant() << QVariant();
    // Once the comma counts as a decimal point this text has two of them, so it is refused like
    // "1.2.3" and not read as a grouped number.
    QTest::newRow("grouped with comma") << "1.234,56" << QVariant() << QVariant();
    QTest::newRow("infinity") << "inf" << QVariant() << QVariant();
    QTest::newRow("not a number") << "nan" << QVariant() << QVariant();
    // Only spaces may separate groups of digits; a tab within the number makes it unreadable.
    QTest::newRow("tab inside") << "1\t000" << QVariant() << QVariant();
    QTest::newRow("trailing unit") << "12kg" << QVariant() << QVariant();
}

void TestCardTexts::typedAmounts()
{
    QFETCH(QString, text);
    QFETCH(QVariant, unit);
    QFETCH(QVariant, fx);
    // Turns a missing number into an invalid variant, so that one comparison covers both "no
    // number" and "this number".
    const auto asVariant = [](std::optional<double> v) { return v ? QVariant(*v) : QVariant(); };
    QCOMPARE(asVariant(CardAmounts::parseUnitAmount(text)), unit);
    QCOMPARE(asVariant(CardAmounts::parseFxAmount(text)), fx);
}

// Whole values show no decimals, values below 0.01 show four, and the others show two.
void TestCardTexts::fxFieldFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1.0 << "1";
    QTest::newRow("100") << 100.0 << "100";
    QTest::newRow("2.5") << 2.5 << "2.50";
    QTest::newRow("0.5") << 0.5 << "0.50";
    // The choice is made on the value before rounding: 99.999 is not whole, so it gets two
    // decimals and becomes "100.00", not "100".
    QTest::newRow("99.999") << 99.999 << "100.00";
    QTest::newRow("0.0042") << 0.0042 << "0.0042";
    QTest::newRow("0.005") << 0.005 << "0.0050";
    // The limit itself belongs to the two-decimal side, while 0.005 just below still gets four.
    QTest::newRow("0.01") << 0.01 << "0.01";
    QTest::newRow("large") << 1234567.891 << "1234567.89";
}

void TestCardTexts::fxFieldFormat()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(CardAmounts::formatFxAmount(value), text);
}

void TestCardTexts::weatherTexts()
{
    QCOMPARE(temperature(21.5), u"22°"_qs);
    // Halves are rounded away from zero, so 21.5 gives 22 and -0.5 gives -1.
    QCOMPARE(temperature(-0.5), u"-1°"_qs);
    QCOMPARE(temperature(2.4), u"2°"_qs);
    QCOMPARE(highLowLine(21, 12), std::optional(u"H:21°  L:12°"_qs));
    // The line needs both figures; with one of them missing there is no line, rather than half of
    // one.
    QCOMPARE(highLowLine(21, std::nullopt), std::nullopt);
    QCOMPARE(highLowLine(std::nullopt, 12), std::nullopt);

    WeatherPayload payload;
    payload.city = u"Stockholm"_qs;
    payload.temperatureC = 20.6;
    payload.summary = u"Partly cloudy"_qs;
    payload.highC = 23.2;
    payload.lowC = 13.5;
    QCOMPARE(weatherAccessibilityText(payload),
             u"Stockholm, 21°C, Partly cloudy. high 23°, low 14°"_qs);
    // Removing only the low also takes the high out of the spoken text, by the same
    // both-or-nothing rule.
    payload.lowC.reset();
    QCOMPARE(weatherAccessibilityText(payload), u"Stockholm, 21°C, Partly cloudy"_qs);
}

void TestCardTexts::weatherChrome_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QColor>("top");
    // The expected colours take the same route through float as QColor's own, so both sides are
    // rounded alike and can be compared exactly.
    const auto rgb = [](double r, double g, double b) {
        return QColor::fromRgbF(float(r), float(g), float(b));
    };
    QTest::newRow("clear") << 0 << "sun.max.fill" << rgb(0.18, 0.32, 0.55);
    QTest::newRow("partly cloudy") << 2 << "cloud.sun.fill" << rgb(0.22, 0.30, 0.42);
    QTest::newRow("overcast") << 3 << "cloud.fill" << rgb(0.30, 0.32, 0.36);
    QTest::newRow("fog") << 48 << "cloud.fog.fill" << rgb(0.34, 0.36, 0.38);
    QTest::newRow("showers 80") << 80 << "cloud.rain.fill" << rgb(0.14, 0.22, 0.38);
    QTest::newRow("showers 82") << 82 << "cloud.rain.fill" << rgb(0.14, 0.22, 0.38);
    QTest::newRow("snow") << 73 << "cloud.snow.fill" << rgb(0.30, 0.36, 0.44);
    QTest::newRow("thunder") << 99 << "cloud.bolt.rain.fill" << rgb(0.18, 0.18, 0.28);
    // Codes without an entry of their own, whether in a gap, above the range or negative, share
    // one fallback. It has the same cloud symbol as overcast but a darker top colour, 0.24 against
    // 0.30 in red.
    QTest::newRow("code 4") << 4 << "cloud.fill" << rgb(0.24, 0.26, 0.30);
    QTest::newRow("code 100") << 100 << "cloud.fill" << rgb(0.24, 0.26, 0.30);
    QTest::newRow("negative") << -1 << "cloud.fill" << rgb(0.24, 0.26, 0.30);
}

void TestCardTexts::weatherChrome()
{
    QFETCH(int, code);
    QFETCH(QString, symbol);
    QFETCH(QColor, top);
    QCOMPARE(WeatherChrome::symbolName(code), symbol);
    QCOMPARE(WeatherChrome::gradientColors(code).first, top);
}

// The sign comes from the value before rounding, so -0.001 keeps its minus although the digits
// show 0.00, while negative zero counts as zero and gets a plus.
void TestCardTexts::equityTexts()
{
    QCOMPARE(EquityPayload::formatChange(0), u"+0.00%"_qs);
    QCOMPARE(EquityPayload::formatChange(-0.0), u"+0.00%"_qs); // exactly zero
    QCOMPARE(EquityPayload::formatChange(-0.001), u"-0.00%"_qs); // a fall too small to show
    QCOMPARE(EquityPayload::formatChange(0.001), u"+0.00%"_qs);
    QCOMPARE(EquityPayload::formatChange(-1.234), u"-1.23%"_qs);
    QCOMPARE(EquityPayload::formatChange(2.5), u"+2.50%"_qs);
    const QColor secondary(Qt::gray);
    QCOMPARE(changeColor(std::nullopt, secondary), secondary);
    // No change at all is coloured like a rise; only a missing figure takes the neutral colour
    // passed in.
    QCOMPARE(changeColor(0.0, secondary), QColor::fromRgbF(0.35f, 0.78f, 0.45f));
    QCOMPARE(changeColor(-0.01, secondary), QColor::fromRgbF(0.95f, 0.40f, 0.38f));

    // Names are matched without regard to case, and an unknown or empty one gives one month.
    QCOMPARE(periodNamed(u"1m"_qs), EquityChartPeriod::OneMonth);
    QCOMPARE(periodNamed(u"5y"_qs), EquityChartPeriod::FiveYear);
    QCOMPARE(periodNamed(u"1d"_qs), EquityChartPeriod::OneDay);
    QCOMPARE(periodNamed(QString()), EquityChartPeriod::OneMonth);
    QCOMPARE(periodNamed(u"max"_qs), EquityChartPeriod::OneMonth);
}

void TestCardTexts::periodsCycle()
{
    QCOMPARE(nextPeriod(EquityChartPeriod::FiveYear), EquityChartPeriod::OneDay);
    QCOMPARE(nextPeriod(EquityChartPeriod::OneDay), EquityChartPeriod::FiveDay);
    EquityChartPeriod period = EquityChartPeriod::ThreeMonth;
    // Seven steps lead back to the start, passing the wrap from five years to one day on the way.
    // A period added to the cycle changes this count.
    for (int i = 0; i < 7; ++i)
        period = nextPeriod(period);
    QCOMPARE(period, EquityChartPeriod::ThreeMonth);
}

void TestCardTexts::shortTexts()
{
    // Four decimals each, rounded and not cut: 18.06858 becomes 18.0686.
    QCOMPARE(coordinates(59.32932, 18.06858), u"59.3293, 18.0686"_qs);
    QCOMPARE(coordinates(-33.86882, 151.20929), u"-33.8688, 151.2093"_qs);

    QCOMPARE(exampleLine(u"a sunny day"_qs), std::optional(u"\u201Ca sunny day\u201D"_qs));
    QCOMPARE(exampleLine(QString()), std::nullopt);
    QCOMPARE(exampleLine(std::nullopt), std::nullopt);

    QCOMPARE(imageDisplayTitle(u"Sunset.JPG"_qs), u"Sunset"_qs);
    // The result depends on the order of the endings: ".jpg" goes first and then the ".png" it
    // uncovers, whereas in "a.jpg.png" only the last ending is removed.
    QCOMPARE(imageDisplayTitle(u"a.png.jpg"_qs), u"a"_qs);
    QCOMPARE(imageDisplayTitle(u"a.jpg.png"_qs), u"a.jpg"_qs);
    // A title that is nothing but an ending becomes empty, so callers must expect a title without
    // text.
    QCOMPARE(imageDisplayTitle(u".jpg"_qs), QString());
    QCOMPARE(imageDisplayTitle(u"Harbour .webp"_qs), u"Harbour"_qs);

    QCOMPARE(mediaKindLabel(u"book"_qs), u"Book"_qs);
    QCOMPARE(mediaKindLabel(u"show"_qs), u"TV"_qs);
    QCOMPARE(mediaKindLabel(u"film"_qs), u"Media"_qs);
    // Media kinds are compared exactly, so a capital letter is enough to get the general label
    // and, below, the film symbol.
    QCOMPARE(mediaKindLabel(u"Book"_qs), u"Media"_qs);
    QCOMPARE(mediaPlaceholderSymbol(u"book"_qs), u"book.closed"_qs);
    QCOMPARE(mediaPlaceholderSymbol(u"Book"_qs), u"film"_qs);
}

void TestCardTexts::sportsTexts()
{
    QCOMPARE(scoreText(std::nullopt), u"\u2013"_qs);
    QCOMPARE(scoreText(u"2"_qs), u"2"_qs);
    QCOMPARE(scoreSeparator(std::nullopt), u"vs"_qs);
    // A score of "0" is a score: the separator depends on whether there is one, not on its value.
    QCOMPARE(scoreSeparator(u"0"_qs), u"\u2013"_qs);
    QVERIFY(isLiveStatus(u"LIVE"_qs));
    QVERIFY(isLiveStatus(u"Live"_qs));
    // The whole status must be the word, in any case; a longer text that begins with it does not
    // count as live.
    QVERIFY(!isLiveStatus(u"Live 2nd half"_qs));
    QVERIFY(!isLiveStatus(u"Finished"_qs));
    // An empty period keeps its place between two separators, so the ones after it are not taken
    // for earlier periods.
    QCOMPARE(periodsLine({u"25-20"_qs, QString(), u"25-18"_qs}),
             u"25-20  \u00B7    \u00B7  25-18"_qs);

    SportsPayload payload;
    QCOMPARE(sportsFooter(payload), std::nullopt);
    payload.eventDate = u"12 Dec"_qs;
    // An empty venue is left out together with its separator, unlike an empty period in the line
    // above.
    payload.venue = QString();
    payload.season = u"2024-2025"_qs;
    QCOMPARE(sportsFooter(payload), std::optional(u"12 Dec \u00B7 2024-2025"_qs));
}

// The x steps are equal and y grows downwards, so the lowest value lies on the bottom edge. For
// 10, 20, 15 in a 100 × 40 box, x moves by 50 and 15 lies halfway up, at y = 20.
void TestCardTexts::sparklinePoints_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::newRow("example") << QList<double> {10, 20, 15} << QSizeF(100, 40)
                             << QList<QPointF> {{0, 40}, {50, 0}, {100, 20}};
    QTest::newRow("rising pair") << QList<double> {1, 2} << QSizeF(80, 20)
                                 << QList<QPointF> {{0, 20}, {80, 0}};
    // Equal values have a range of zero; the minimum span keeps this from becoming a division by
    // zero and puts the line on the bottom.
    QTest::newRow("flat on the bottom")
        << QList<double> {5, 5, 5} << QSizeF(10, 10) << QList<QPointF> {{0, 10}, {5, 10}, {10, 10}};
    // The range of 0.00005 is measured against a span of 0.0001, so the second point rises only
    // half the height, to y = 5, and noise is not blown up to the full box.
    QTest::newRow("tiny range uses the minimum span")
        << QList<double> {1, 1.00005} << QSizeF(10, 10) << QList<QPointF> {{0, 10}, {10, 5}};
    // A line needs at least two values and a box more than one point wide and high; otherwise
    // there are no points.
    QTest::newRow("one value") << QList<double> {3} << QSizeF(100, 40) << QList<QPointF>();
    QTest::newRow("empty") << QList<double>() << QSizeF(100, 40) << QList<QPointF>();
    QTest::newRow("one point wide") << QList<double> {1, 2} << QSizeF(1, 40) << QList<QPointF>();
    QTest::newRow("one point high") << QList<double> {1, 2} << QSizeF(40, 1) << QList<QPointF>();
}

void TestCardTexts::sparklinePoints()
{
    QFETCH(QList<double>, values);
    QFETCH(QSizeF, box);
    QFETCH(QList<QPointF>, points);
    const QList<QPointF> actual = WidgetSparkline::normalized(values, box);
    // Must come before the loop: a failed comparison leaves the test here, so the indexes below
    // cannot run past the actual list.
    QCOMPARE(actual.size(), points.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        QVERIFY2(qAbs(actual[i].x() - points[i].x()) < 1e-6
                     && qAbs(actual[i].y() - points[i].y()) < 1e-3,
                 qPrintable(QStringLiteral("point %1").arg(i)));
    }
}

void TestCardTexts::cachedImageGeometry()
{
    // the placeholder symbol: 0.28 of the smaller side, the height alone for a filling box
    QCOMPARE(WidgetCachedImageItem::placeholderPointSize(52, 78, false), 0.28 * 52);
    QCOMPARE(WidgetCachedImageItem::placeholderPointSize(36, 148, true), 0.28 * 148);

    // a wide picture covers a tall box, cropped at the sides; fitted, it shows whole
    const QRectF fill
        = WidgetCachedImageItem::targetRect({200, 100}, {52, 78}, WidgetCachedImageItem::Fill);
    // Filling takes the larger of the scales 52 / 200 and 78 / 100. At 0.78 the picture is 156 ×
    // 78, and 52 points stick out on each side of the box.
    QCOMPARE(fill.height(), 78.0);
    QCOMPARE(fill.width(), 156.0);
    QCOMPARE(fill.center(), QPointF(26, 39));
    const QRectF fit
        = WidgetCachedImageItem::targetRect({200, 100}, {48, 48}, WidgetCachedImageItem::Fit);
    // Fitting takes the smaller scale, 48 / 200 = 0.24, which gives 48 × 24 and leaves (48 - 24) /
    // 2 = 12 points free above and below.
    QCOMPARE(fit, QRectF(0, 12, 48, 24));
}

QTEST_MAIN(TestCardTexts)
#include "tst_cardtexts.moc"
