/*
 * Checks the system prompt put together for the notch assistant and the guess whether a message is
 * a task to note down. The prompt is tested as text: which blocks the two flags bring in, their
 * order and spacing, and the year taken from a faked clock. The guess is tested by a table whose
 * rows sit in pairs on either side of a rule's limit.
 */
#include "FakeClock.h"
#include "LLM/SearchIntent.h"
#include "LLM/SystemPrompts.h"

#include <QTest>

class TestSystemPrompts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blocksFollowTheFlags_data()
    {
        QTest::addColumn<bool>("webSearch");
        QTest::addColumn<bool>("widgets");
        QTest::addColumn<QStringList>("blockStarts");
        const QString main = QStringLiteral("You are Brimlet");
        const QString off = QStringLiteral("Web search is disabled.");
        const QString rules = QStringLiteral("<web_search_rules>");
        const QString widget = QStringLiteral("<structured_widget_rules>");
        // The list is also the order in which the blocks must appear, which the test checks by
        // their positions.
        QTest::newRow("neither") << false << false << QStringList {main, off};
        QTest::newRow("both") << true << true << QStringList {main, rules, widget};
        QTest::newRow("widgets only") << false << true << QStringList {main, off, widget};
    }

    void blocksFollowTheFlags()
    {
        QFETCH(bool, webSearch);
        QFETCH(bool, widgets);
        QFETCH(QStringList, blockStarts);
        const QString prompt = SystemPrompts::notchAssistant(webSearch, widgets);
        QVERIFY(!prompt.startsWith('\n') && !prompt.endsWith('\n'));

        // Blocks are separated by one empty line; inside blocks, lines after an empty line
        // start a paragraph, so look at the lines that open blocks only.
        for (const QString &start : blockStarts) {
            const qsizetype at = prompt.indexOf(start);
            QVERIFY2(at >= 0, qPrintable(start));
            // A block opens the prompt or has an empty line before it, that is, two line breaks in
            // a row just ahead of its first character.
            QVERIFY(at == 0 || prompt.mid(at - 2, 2) == QStringLiteral("\n\n"));
        }
        // Sorting by position in the prompt turns "already sorted" into "appears in this order".
        QVERIFY(std::is_sorted(blockStarts.begin(), blockStarts.end(),
                               [&](const QString &a, const QString &b) {
                                   return prompt.indexOf(a) < prompt.indexOf(b);
                               }));
        if (!webSearch)
            QVERIFY(prompt.endsWith(widgets ? QStringLiteral("</structured_widget_rules>")
                                            : QStringLiteral("say search is off in Settings.")));
        // Indented lines and straight double quotes are refused; quotations in the prompt use
        // curly ones, as the line with the year does.
        for (const QString &line : prompt.split('\n'))
            QVERIFY2(!line.startsWith(' ') && !line.startsWith('\t') && !line.contains('"'),
                     qPrintable(line));
    }

    void mainBlockCarriesTheYear()
    {
        // Five seconds into the new year, so a year taken from anywhere but the faked clock would
        // show.
        ScopedFakeClock clock(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 5)));
        const QStringList lines = SystemPrompts::notchAssistant(false, false).split('\n');
        QCOMPARE(lines.at(1), QString());
        QCOMPARE(lines.at(13),
                 QStringLiteral(
                     "Current year: 2027. Use this year for “latest / this year / current”."));
        // The year's line closes the first 14 lines, and 28 are expected in all, so a line added
        // or lost after it is noticed too.
        QCOMPARE(lines.size(), 14 + 11 + 1 + 2);
    }

    void taskCaptures_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("capture");
        QTest::newRow("marker beats question mark")
            << QStringLiteral("Do I have tasks today?") << true;
        QTest::newRow("marker inside a word") << QStringLiteral("what is mastodon") << true;
        QTest::newRow("Russian marker") << QStringLiteral("Напомни позвонить маме") << true;
        QTest::newRow("calendar question")
            << QStringLiteral("What's on my calendar tomorrow?") << true;
        QTest::newRow("opening") << QStringLiteral("Buy milk") << true;
        // An opening word is weaker than a marker: a question mark, or more than ten words,
        // cancels it.
        QTest::newRow("opening with question") << QStringLiteral("buy milk?") << false;
        QTest::newRow("opening needs a whole word") << QStringLiteral("calling home") << false;
        QTest::newRow("ten words")
            << QStringLiteral("buy milk and bread and eggs and tea and jam") << true;
        QTest::newRow("eleven words")
            << QStringLiteral("buy milk and bread and eggs and tea and jam now") << false;
        QTest::newRow("two lines of eight") << QStringLiteral("milk\nbread") << true;
        // The line break counts: "abc" and "def" make 7 characters and fall short, while "milk"
        // and "bread" make 10. An opening word lets a message of 7 through as well.
        QTest::newRow("two lines of seven") << QStringLiteral("abc\ndef") << false;
        QTest::newRow("two lines of seven with opening") << QStringLiteral("pay \nit") << true;
        QTest::newRow("Russian opening") << QStringLiteral("  Купи хлеб  ") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blank") << QStringLiteral(" \n ") << false;
        // Six words without marker, opening or question mark: the answer is no unless something
        // speaks for a task.
        QTest::newRow("question") << QStringLiteral("Who won the 2022 World Cup") << false;
    }

    void taskCaptures()
    {
        QFETCH(QString, message);
        QFETCH(bool, capture);
        QCOMPARE(SearchIntent::looksLikeTaskCapture(message), capture);
    }
};

QTEST_GUILESS_MAIN(TestSystemPrompts)
#include "tst_systemprompts.moc"
