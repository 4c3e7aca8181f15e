#include "Platform/Text/TimeFormat.h"

#include <QtTest>

// One way to write a time of day everywhere: the locale's short form, never with seconds.
class TestTimeFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortTime_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("C: its short form has seconds") << QLocale::c() << u"14:30"_qs;
        QTest::newRow("US: 12-hour") << QLocale(u"en_US"_qs) << u"2:30\u202fPM"_qs;
        QTest::newRow("British") << QLocale(u"en_GB"_qs) << u"14:30"_qs;
        QTest::newRow("Russian") << QLocale(u"ru_RU"_qs) << u"14:30"_qs;
        QTest::newRow("Finnish: a full stop") << QLocale(u"fi_FI"_qs) << u"14.30"_qs;
    }

    void shortTime()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        const QString shown = TimeFormat::shortTime(QTime(14, 30, 59), locale);
        // the US form's blank before "PM" differs between CLDR versions
        QCOMPARE(QString(shown).replace(u' ', u'\u202f'), text);
    }
};

QTEST_APPLESS_MAIN(TestTimeFormat)
#include "tst_timeformat.moc"
