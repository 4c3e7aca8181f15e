/*
 * Runs the NumberFormat helpers while the C library and Qt both default to a Russian locale, so
 * output with a comma or grouping would fail the comparisons. The table tests feed one row at a
 * time from a _data slot into the slot of the same name, covering fixed, general and parsed text.
 * Non-finite values, shortest text and integers are checked inline. The locale set at the start is
 * process-wide and stays in force for every later slot.
 */
#include "Platform/Text/NumberFormat.h"

#include <QLocale>
#include <QtTest>
#include <clocale>
#include <cmath>
#include <limits>

// Number text must not depend on the process locale, and must round like C's printf.
class TestNumberFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A comma-decimal locale, as a Russian desktop has; both C and Qt defaults follow it.
        m_hasRussianLocale = std::setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr;
        // Qt carries its own locale data, so this half of the setup takes effect even where
        // setlocale() failed and returned null.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    void russianLocaleIsActive()
    {
        // Only this check is skipped. The remaining slots still run against Qt's Russian default.
        if (!m_hasRussianLocale)
            QSKIP("ru_RU.UTF-8 is not generated on this machine");
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
        QCOMPARE(QByteArray(buffer), QByteArray("1,5")); // the trap the helpers avoid
    }

    void fixed_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        // 0.125 is exact in binary, so it lies halfway between 0.12 and 0.13, and the even last
        // digit wins.
        QTest::newRow("tie rounds to even like printf") << 0.125 << 2 << "0.12";
        QTest::newRow("binary value above tie") << 0.135 << 2 << "0.14";
        // The nearest double is about 2.67499999999999982, so rounding up to 2.68 would mean the
        // helper had rounded the decimal text instead of the stored value.
        QTest::newRow("2.675 is below the tie in binary") << 2.675 << 2 << "2.67";
        QTest::newRow("whole") << 1234567.0 << 0 << "1234567";
        QTest::newRow("half to even at zero decimals") << 2.5 << 0 << "2";
        QTest::newRow("negative") << -3.14159 << 3 << "-3.142";
        // Here the helper departs from printf, which would write "-0.00".
        QTest::newRow("negative zero") << -0.0 << 2 << "0.00";
        // The sign can be judged only after rounding: -0.001 is negative, but at two decimals
        // nothing but zeros remains.
        QTest::newRow("negative rounding to zero") << -0.001 << 2 << "0.00";
        QTest::newRow("padding") << 1.5 << 4 << "1.5000";
        // 1e20 is exact as a double yet beyond a 64-bit integer, so scaling through one would not
        // give these digits.
        QTest::newRow("large") << 1e20 << 1 << "100000000000000000000.0";
    }
    void fixed()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(NumberFormat::fixed(value, decimals), expected);
    }

    void general_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("significant");
        QTest::addColumn<QString>("expected");
        QTest::newRow("small factor") << 6.2137119e-07 << 4 << "6.214e-07";
        QTest::newRow("trailing zeros dropped") << 1.5 << 4 << "1.5";
        QTest::newRow("plain") << 1609.344 << 4 << "1609";
        // The decimal exponent 5 is not below the precision 4, so the form turns scientific;
        // 1609.344 above has exponent 3 and stays plain.
        QTest::newRow("exponent above precision") << 123456.0 << 4 << "1.235e+05";
        QTest::newRow("negative zero") << -0.0 << 4 << "0";
        QTest::newRow("one") << 1.0 << 6 << "1";
    }
    void general()
    {
        QFETCH(double, value);
        QFETCH(int, significant);
        QFETCH(QString, expected);
        QCOMPARE(NumberFormat::general(value, significant), expected);
    }

    void shortestAndNonFinite()
    {
        QCOMPARE(NumberFormat::shortest(0.1), QStringLiteral("0.1"));
        QCOMPARE(NumberFormat::shortest(2.0), QStringLiteral("2"));
        QCOMPARE(NumberFormat::shortest(-0.0), QStringLiteral("0"));
        // Sixteen digits are enough to read back the same double; a fixed count of 17 would also
        // turn 0.1 into 0.10000000000000001.
        QCOMPARE(NumberFormat::shortest(1.0 / 3.0), QStringLiteral("0.3333333333333333"));
        const double inf = std::numeric_limits<double>::infinity();
        // Infinity and NaN give empty text, so a caller can test for it instead of showing "inf".
        QVERIFY(NumberFormat::fixed(inf, 2).isEmpty());
        QVERIFY(NumberFormat::general(std::nan(""), 4).isEmpty());
        QVERIFY(NumberFormat::shortest(-inf).isEmpty());
    }

    void parseDouble_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("expected");
        QTest::newRow("point") << "1.5" << true << 1.5;
        QTest::newRow("plus sign") << "+2" << true << 2.0;
        QTest::newRow("minus") << "-0.25" << true << -0.25;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("comma is not a decimal point") << "1,5" << false << 0.0;
        QTest::newRow("space") << " 1" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        // The largest double is about 1.8e308; overflow is refused, not returned as infinity.
        QTest::newRow("overflow") << "1e400" << false << 0.0;
        QTest::newRow("two signs") << "+-1" << false << 0.0;
        QTest::newRow("lone point") << "." << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٢") << false << 0.0;
    }
    void parseDouble()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, expected);
        const auto parsed = NumberFormat::parseDouble(text);
        QCOMPARE(parsed.has_value(), valid);
        // Refused rows hold 0.0 only to fill the column, and an empty optional must not be
        // dereferenced.
        if (valid)
            QCOMPARE(*parsed, expected);
    }

    void parseInteger()
    {
        // Each fallback differs from the expected number, so a failed parse cannot pass as a
        // match.
        QCOMPARE(NumberFormat::parseInteger(u"42").value_or(-1), 42);
        QCOMPARE(NumberFormat::parseInteger(u"-7").value_or(0), -7);
        QVERIFY(!NumberFormat::parseInteger(u"4.2"));
        QVERIFY(!NumberFormat::parseInteger(u"99999999999999999999999"));
    }

private:
    bool m_hasRussianLocale = false;
};

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
