/*
 * Runs the converter through two tables, one of requests that must succeed and one of requests
 * that must be refused with a given error. Qt Test calls each function ending in _data first, then
 * runs its namesake once per row, and the row's cells are fetched there by column name. A
 * successful result carries a payload and a refused one an error, so each test checks that state
 * before it reads further. Successful rows are also converted back with the unit names the
 * converter returned.
 */
#include "Widgets/Payloads/UnitConverter.h"

#include "FakeClock.h"

#include <QLocale>
#include <QtTest>
#include <clocale>
#include <cmath>
#include <limits>

using UnitConverter::ConversionError;

// Cells of a test table travel as QVariant, so the enum has to be a known metatype before it can
// be a column in refused_data().
Q_DECLARE_METATYPE(ConversionError)

// Local unit conversion for the unit card: results, unit names and formula texts, under a
// Russian locale whose comma decimals must not leak into the formulas.
class TestUnitConverter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first row. Two settings are needed because the C library's
    // number formatting follows setlocale(), while a default-constructed QLocale follows
    // setDefault().
    void initTestCase()
    {
        std::setlocale(LC_ALL, "ru_RU.UTF-8");
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    // Cells are streamed in the order the columns are added, and their types must match exactly.
    // That is why texts are written as QString literals and whole amounts as 100.0, not 100.
    void convert_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("result");
        QTest::addColumn<QString>("fromUnit");
        QTest::addColumn<QString>("toUnit");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("category");
        const QString temperature = u"temperature"_qs;
        const QString length = u"length"_qs;

        QTest::newRow("°F to C") << 100.0 << u"°F"_qs << u"C"_qs << 37.77777777777778 << u"°F"_qs
                                 << u"°C"_qs << u"(°F − 32) × 5/9"_qs << temperature;
        QTest::newRow("c to fahrenheit") << 0.0 << u"c"_qs << u"fahrenheit"_qs << 32.0 << u"°C"_qs
                                         << u"°F"_qs << u"°C × 9/5 + 32"_qs << temperature;
        // Goes by way of Celsius: 0 K is −273.15 °C, times 9/5 is −491.67, plus 32 is −459.67. The
        // formula text names only the last of the two steps.
        QTest::newRow("K to F, arithmetic order")
            << 0.0 << u"K"_qs << u"F"_qs << -459.66999999999996 << u"K"_qs << u"°F"_qs
            << u"°C × 9/5 + 32"_qs << temperature;
        QTest::newRow("F to kelvin") << 32.0 << u"f"_qs << u"kelvin"_qs << 273.15 << u"°F"_qs
                                     << u"K"_qs << u"°C + 273.15"_qs << temperature;
        QTest::newRow("K to c") << 300.0 << u"K"_qs << u"c"_qs << 26.850000000000023 << u"K"_qs
                                << u"°C"_qs << u"K − 273.15"_qs << temperature;
        QTest::newRow("identity") << 20.0 << u"celsius"_qs << u"c"_qs << 20.0 << u"°C"_qs
                                  << u"°C"_qs << u"identity"_qs << temperature;
        QTest::newRow("km to m") << 5.0 << u"km"_qs << u"m"_qs << 5000.0 << u"km"_qs << u"m"_qs
                                 << u"× 1000"_qs << length;
        // The factor is shown with four significant digits, so 6.21371192237334e-07 becomes
        // 6.214e-07; a fixed number of decimals would show it as zero.
        QTest::newRow("small factor keeps its digits")
            << 1.0 << u"mm"_qs << u"mi"_qs << 6.21371192237334e-07 << u"mm"_qs << u"mi"_qs
            << u"× 6.214e-07"_qs << length;
        // The returned names are the cleaned keys: " Lbs. " comes back as "lbs". The amount is 2 ×
        // 16 = 32.
        QTest::newRow("keys lose case, dots and blanks")
            << 2.0 << u" Lbs. "_qs << u"OZ"_qs << 32.0 << u"lbs"_qs << u"oz"_qs << u"× 16"_qs
            << u"mass"_qs;
        // The tiny excess in 12.000000000000002 comes from floating-point division and must not
        // show up in the formula.
        QTest::newRow("factor close to whole") << 1.0 << u"ft"_qs << u"in"_qs << 12.000000000000002
                                               << u"ft"_qs << u"in"_qs << u"× 12"_qs << length;
        QTest::newRow("miles to km") << 1.0 << u"mi"_qs << u"km"_qs << 1.609344 << u"mi"_qs
                                     << u"km"_qs << u"× 1.609"_qs << length;
        QTest::newRow("m to mi") << 1.0 << u"m"_qs << u"mi"_qs << 0.000621371192237334 << u"m"_qs
                                 << u"mi"_qs << u"× 0.0006214"_qs << length;
        QTest::newRow("russian words") << 1.0 << u"км"_qs << u"миль"_qs << 0.621371192237334
                                       << u"км"_qs << u"миль"_qs << u"× 0.6214"_qs << length;
        // Lower-casing has to work beyond ASCII, or the capitals would match no key.
        QTest::newRow("russian capitals") << 2.0 << u"ЛИТРА"_qs << u"мл"_qs << 2000.0 << u"литра"_qs
                                          << u"мл"_qs << u"× 1000"_qs << u"volume"_qs;
        QTest::newRow("negative zero stored as zero")
            << -0.0 << u"km"_qs << u"m"_qs << 0.0 << u"km"_qs << u"m"_qs << u"× 1000"_qs << length;
    }

    void convert()
    {
        QFETCH(double, value);
        QFETCH(QString, from);
        QFETCH(QString, to);
        // Must exist before the conversion, so that fetchedAt can be compared exactly with
        // clock.now() below.
        ScopedFakeClock clock;
        const UnitConverter::Result converted = UnitConverter::convert(value, from, to);
        // QVERIFY leaves the function when it fails, so the payload is not dereferenced when there
        // is none.
        QVERIFY(converted);
        const UnitPayload &payload = *converted.payload;
        QTEST(payload.result, "result");
        QTEST(payload.fromUnit, "fromUnit");
        QTEST(payload.toUnit, "toUnit");
        QTEST(payload.formula, "formula");
        QTEST(payload.category, "category");
        // −0.0 and 0.0 compare equal, so this line cannot see a stray sign; hence the separate
        // look at the sign bit.
        QCOMPARE(payload.value, value);
        // −0 is neither shown nor stored with its sign.
        if (payload.result == 0)
            QVERIFY(!std::signbit(payload.value) && !std::signbit(payload.result));
        QCOMPARE(payload.schema, u"unit.v1"_qs);
        QVERIFY(!payload.sourceURL);
        QCOMPARE(payload.fetchedAt, clock.now());

        // The card swaps units by converting with the payload's own unit names.
        const UnitConverter::Result swapped
            = UnitConverter::convert(payload.result, payload.toUnit, payload.fromUnit);
        // Holds only if every name handed out, such as "°C" or "миль", is itself accepted as a
        // key.
        QVERIFY(swapped);
        QCOMPARE(swapped.payload->toUnit, payload.fromUnit);
    }

    void refused_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<ConversionError>("error");
        const auto unsupported = ConversionError::Unsupported;
        const auto notFinite = ConversionError::NotFinite;
        const double infinity = std::numeric_limits<double>::infinity();

        QTest::newRow("different categories") << 1.0 << u"km"_qs << u"kg"_qs << unsupported;
        QTest::newRow("temperature and length") << 1.0 << u"c"_qs << u"m"_qs << unsupported;
        QTest::newRow("litres is no key") << 1.0 << u"litres"_qs << u"l"_qs << unsupported;
        QTest::newRow("tonnes is no key") << 1.0 << u"tonnes"_qs << u"kg"_qs << unsupported;
        // Blanks are dropped at the ends of a key only, so "fl oz" does not turn into a key
        // without its space.
        QTest::newRow("inner space stays") << 1.0 << u"fl oz"_qs << u"ml"_qs << unsupported;
        QTest::newRow("empty unit") << 1.0 << u""_qs << u"m"_qs << unsupported;
        QTest::newRow("infinite amount") << infinity << u"km"_qs << u"m"_qs << notFinite;
        QTest::newRow("NaN amount") << std::nan("") << u"c"_qs << u"f"_qs << notFinite;
        // The amount is finite, but 1e306 × 1e6 is 1e312, beyond the largest double of about
        // 1.8e308. The result has to be checked as well as the input.
        QTest::newRow("result overflows") << 1e306 << u"km"_qs << u"mm"_qs << notFinite;
    }

    // Besides the error kind, a refusal needs a text to show, and canConvert() must give the same
    // verdict as convert() for the same arguments.
    void refused()
    {
        QFETCH(double, value);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(ConversionError, error);
        const UnitConverter::Result converted = UnitConverter::convert(value, from, to);
        QVERIFY(!converted);
        QCOMPARE(converted.error, error);
        QVERIFY(!UnitConverter::errorText(error).isEmpty());
        QVERIFY(!UnitConverter::canConvert(value, from, to));
    }
};

// Starts a QCoreApplication only, so no display is needed. The .moc file is included below because
// a Q_OBJECT class defined in a .cpp file needs its generated code in the same unit.
QTEST_GUILESS_MAIN(TestUnitConverter)
#include "tst_unitconverter.moc"
