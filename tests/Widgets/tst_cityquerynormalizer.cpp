/*
 * Checks how a place hint cut from a question becomes an ordered list of names to look up. The
 * order is the hint's alias, the hint itself, its stems with a case ending cut off, then a stem's
 * alias, with no name listed twice. A hint with nothing usable in it gives Stockholm alone. The
 * rows compare whole lists, so a change of order fails as surely as a missing name.
 */
#include "Widgets/CityQueryNormalizer.h"

#include <QLocale>
#include <QtTest>
#include <clocale>

// Place words cut from weather and time questions become place names to try in order.
class TestCityQueryNormalizer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        std::setlocale(LC_ALL, "ru_RU.UTF-8");
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    void queries_data()
    {
        QTest::addColumn<std::optional<QString>>("hint");
        QTest::addColumn<QStringList>("expected");
        const QStringList stockholm = {u"Stockholm"_qs};
        const auto hint = [](const QString &text) { return std::optional<QString>(text); };

        QTest::newRow("absent") << std::optional<QString>() << stockholm;
        QTest::newRow("empty") << hint(u""_qs) << stockholm;
        QTest::newRow("blanks") << hint(u" \n\t"_qs) << stockholm;
        QTest::newRow("punctuation") << hint(u"?!"_qs) << stockholm;
        // One character is too short for a place, while the two characters of "ей" below are kept
        // as a hint but not stemmed.
        QTest::newRow("one character") << hint(u"X"_qs) << stockholm;
        QTest::newRow("alias, hint, stem")
            << hint(u"Москве"_qs) << QStringList {u"Moscow"_qs, u"Москве"_qs, u"Москв"_qs};
        QTest::newRow("stem alias not repeated")
            << hint(u"Стокгольме"_qs)
            << QStringList {u"Stockholm"_qs, u"Стокгольме"_qs, u"Стокгольм"_qs};
        QTest::newRow("only ах applies")
            << hint(u"Хельсинках"_qs)
            << QStringList {u"Helsinki"_qs, u"Хельсинках"_qs, u"Хельсинк"_qs};
        QTest::newRow("latin name") << hint(u"Paris"_qs) << QStringList {u"Paris"_qs};
        // With the full stop left on, the text would not end in "е" and no stem could be cut.
        QTest::newRow("trailing full stop trimmed first")
            << hint(u"Лондоне."_qs) << QStringList {u"London"_qs, u"Лондоне"_qs, u"Лондон"_qs};
        QTest::newRow("text no longer than ending plus two")
            << hint(u"ей"_qs) << QStringList {u"ей"_qs};
        QTest::newRow("two words, ending of the whole text")
            << hint(u"Новом Орлеане"_qs) << QStringList {u"Новом Орлеане"_qs, u"Новом Орлеан"_qs};
        // The inflected form has no alias, so the English name is found only through the stem and
        // comes after it.
        QTest::newRow("stem alias after stem")
            << hint(u"Санкт-Петербурге"_qs)
            << QStringList {u"Санкт-Петербурге"_qs, u"Санкт-Петербург"_qs, u"Saint Petersburg"_qs};
        QTest::newRow("capitals keep their case in stems")
            << hint(u"ГЁТЕБОРГЕ"_qs)
            << QStringList {u"Gothenburg"_qs, u"ГЁТЕБОРГЕ"_qs, u"ГЁТЕБОРГ"_qs};
        // Composing е and U+0308 into ё also keeps the final letter from being cut as the ending
        // "е".
        QTest::newRow("decomposed ё finds the ё alias")
            << hint(u"Мальме\u0308"_qs) << QStringList {u"Malmö"_qs, u"Мальмё"_qs};
        // Cutting "ии" leaves "Бразил" and cutting "и" leaves "Бразили"; the longer cut comes
        // first.
        QTest::newRow("several endings apply")
            << hint(u"Бразилии"_qs) << QStringList {u"Бразилии"_qs, u"Бразил"_qs, u"Бразили"_qs};
    }

    void queries()
    {
        QFETCH(std::optional<QString>, hint);
        QFETCH(QStringList, expected);
        QCOMPARE(CityQueryNormalizer::queries(hint), expected);
    }
};

QTEST_GUILESS_MAIN(TestCityQueryNormalizer)
#include "tst_cityquerynormalizer.moc"
