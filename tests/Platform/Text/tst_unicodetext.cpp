/*
 * Checks the UnicodeText helpers on text where counting UTF-16 units, ASCII rules or the user's
 * locale would give a wrong answer. Qt's default locale is Turkish for the whole run, which makes
 * any locale-aware lower-casing show up. Grapheme, folding and trimming cases come from tables,
 * while the remaining helpers are compared inline. Inputs mix composed and decomposed accents,
 * joined emoji, Cyrillic and non-ASCII spaces.
 */
#include "Platform/Text/UnicodeText.h"

#include <QLocale>
#include <QtTest>

using namespace UnicodeText;

class TestUnicodeText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Turkish lower-cases "I" to dotless "ı" in locale-aware code; ours must not.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    }

    void graphemes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("ascii") << "hello" << 5;
        // Two code points, the letter and a combining accent, form one cluster.
        QTest::newRow("decomposed e acute is one") << QString::fromUtf8("e\u0301") << 1;
        QTest::newRow("flag is one") << QString::fromUtf8("🇷🇺") << 1;
        // Three emoji held together by two zero-width joiners: five code points and eight UTF-16
        // units, yet one visible character.
        QTest::newRow("family emoji is one") << QString::fromUtf8("👨‍👩‍👧") << 1;
        QTest::newRow("cyrillic") << QString::fromUtf8("ёжик") << 4;
        QTest::newRow("empty") << QString() << 0;
    }
    void graphemes()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(graphemeCount(text), count);
    }

    void truncation()
    {
        // Three graphemes in ten UTF-16 units, so a cut by units at 2 would split the family's
        // first surrogate pair.
        const QString text = QString::fromUtf8("a👨‍👩‍👧b");
        QCOMPARE(truncateGraphemes(text, 2), QString::fromUtf8("a👨‍👩‍👧"));
        QCOMPARE(truncateGraphemes(text, 3), text);
        QCOMPARE(truncateGraphemes(text, 10), text);
        QCOMPARE(truncateGraphemes(text, 0), QString());
        // The mark comes on top of the limit: three graphemes are kept and "…" makes a fourth. The
        // next line shows it is left off when nothing was cut.
        QCOMPARE(truncateGraphemes(QStringLiteral("abcdef"), 3, u"…"), QString::fromUtf8("abc…"));
        QCOMPARE(truncateGraphemes(QStringLiteral("abc"), 3, u"…"), QStringLiteral("abc"));
    }

    void normalisationAndCase()
    {
        const QString composed = QString::fromUtf8("\u00e9");
        const QString decomposed = QString::fromUtf8("e\u0301");
        // QString compares code units, so this confirms that the two spellings really differ
        // before nfc() is asked to unite them.
        QVERIFY(composed != decomposed);
        QCOMPARE(nfc(decomposed), composed);
        QCOMPARE(lower(QStringLiteral("TITLE I")), QStringLiteral("title i"));
        QCOMPARE(lower(QString::fromUtf8("ЁЛКА")), QString::fromUtf8("ёлка"));
        // Needs both steps: case folding alone still leaves five units against four.
        QVERIFY(
            caseInsensitiveEquals(QString::fromUtf8("CAFE\u0301"), QString::fromUtf8("caf\u00e9")));
    }

    void folding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("latin accents") << QString::fromUtf8("Café Zürich") << "Cafe Zurich";
        // The letter decomposes into a base letter and a combining mark, just as é does, so
        // dropping marks changes Cyrillic letters too.
        QTest::newRow("yo") << QString::fromUtf8("ёлка") << QString::fromUtf8("елка");
        QTest::newRow("short i") << QString::fromUtf8("йогурт") << QString::fromUtf8("иогурт");
        QTest::newRow("decomposed input") << QString::fromUtf8("e\u0301te\u0301") << "ete";
        QTest::newRow("plain") << "Moscow"
                               << "Moscow";
    }
    void folding()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(foldDiacritics(text), folded);
    }

    void cyrillic()
    {
        // Mixed text satisfies both this check and the Latin one below: a single matching letter
        // is enough. Digits and spaces count for neither.
        QVERIFY(containsCyrillic(QString::fromUtf8("погода в Berlin")));
        QVERIFY(!containsCyrillic(u"weather in Berlin"));
        QVERIFY(containsLatinLetter(QString::fromUtf8("погода в Berlin")));
        QVERIFY(!containsLatinLetter(QString::fromUtf8("погода 42")));
    }

    void trimming_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("expected");
        // The set travels through the table as an int and is cast back to CharacterSet in
        // trimming().
        const int ws = int(CharacterSet::Whitespaces);
        const int wsnl = int(CharacterSet::WhitespacesAndNewlines);
        const int punct = int(CharacterSet::Punctuation);
        const int both = int(CharacterSet::WhitespacesAndPunctuation);
        // The leading newline is outside this set and stops the trim, so the space behind it stays
        // as well; the trailing space and tab go.
        QTest::newRow("newlines kept by Whitespaces") << "\n a \t" << ws << "\n a";
        QTest::newRow("newlines and nbsp")
            << QString::fromUtf8("\u00a0\n a\r\n\u2029") << wsnl << "a";
        QTest::newRow("unicode punctuation")
            << QString::fromUtf8("«Париж»?!") << punct << QString::fromUtf8("Париж");
        // The space has to go before the question mark becomes the outer character, so the two
        // sets must be applied together at each end.
        QTest::newRow("both") << QString::fromUtf8(" ¿qué? ") << both << QString::fromUtf8("qué");
        QTest::newRow("all trimmed") << " \n " << wsnl << "";
    }
    void trimming()
    {
        QFETCH(QString, text);
        QFETCH(int, set);
        QFETCH(QString, expected);
        QCOMPARE(trimmed(text, CharacterSet(set)), expected);
    }

    void otherTrims()
    {
        // Only the ends are trimmed; the hyphen between the letters stays.
        QCOMPARE(trimmedOf(QStringLiteral("--a-b--"), u"-"), QStringLiteral("a-b"));
        // U+3000 is the ideographic space, which an ASCII test would miss.
        QVERIFY(isBlank(QString::fromUtf8(" \u3000\n")));
        QVERIFY(!isBlank(u" x "));
        QCOMPARE(collapseWhitespace(QStringLiteral("  a \n\n b\tc ")), QStringLiteral("a b c"));
    }

    // The trap: without Unicode properties \b, \w, \d, \s are ASCII-only.
    void regexUnderstandsCyrillic()
    {
        // The first "в" follows a letter inside the word, so \b rejects it there; the match starts
        // at the separate "в" and captures 10.
        const QRegularExpression re = regex(QStringLiteral("\\bв\\s+(\\d+)"));
        const auto match = re.match(QString::fromUtf8("завтра в 10"));
        QVERIFY(match.hasMatch());
        QCOMPARE(match.captured(1), QStringLiteral("10"));
        QVERIFY(regex(QStringLiteral("^\\w+$")).match(QString::fromUtf8("ёжик")).hasMatch());
        // Options passed by the caller must still take effect alongside the Unicode one.
        QVERIFY(regex(QStringLiteral("WEATHER"), QRegularExpression::CaseInsensitiveOption)
                    .match(QStringLiteral("weather"))
                    .hasMatch());
    }
};

QTEST_GUILESS_MAIN(TestUnicodeText)
#include "tst_unicodetext.moc"
