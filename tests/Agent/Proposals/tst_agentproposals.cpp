/*
 * Checks the two ways to task proposals: from a model's structured entries and from plain text cut
 * into fragments. Both need a usable title and an open project in the store, and both turn a
 * reminder on for a certain date but leave it off for an ambiguous one. The title rules are tested
 * alone first, then through the builder and the parser. Expected dates rest on the fixture's clock
 * and Berlin time.
 */
#include "../AgentTestSupport.h"
#include "Agent/Dates/TemporalResolver.h"
#include "Agent/Proposals/AgentCaptureParser.h"
#include "Agent/Proposals/AgentProposalBuilder.h"
#include "Agent/Proposals/AgentProposalQuality.h"

#include <QtTest>

using namespace AgentTest;

namespace {

// Reduces proposals to their titles in order, so one comparison checks number, order and wording
// together.
QStringList titles(const QList<TaskProposal> &proposals)
{
    QStringList out;
    for (const TaskProposal &proposal : proposals)
        out.append(proposal.title);
    return out;
}

} // namespace

class TestAgentProposals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void usableTitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title"); // empty: none

        QTest::newRow("bullet") << u"- купить молоко"_qs << u"Купить молоко"_qs;
        // The bullet goes but the number stays. With "2)" in front, the need phrase is not cut and
        // no letter is capitalised.
        QTest::newRow("numbering stays")
            << u"• 2) need to call Bob"_qs << u"2) need to call Bob"_qs;
        QTest::newRow("need phrase")
            << u"Мне надо забрать фрак 9 числа"_qs << u"Забрать фрак 9 числа"_qs;
        // The doubled blank after the phrase and the blank at the end both disappear.
        QTest::newRow("english need") << u"I need to  email Anna "_qs << u"Email Anna"_qs;
        QTest::newRow("question mark") << u"Что купить?"_qs << QString();
        QTest::newRow("question opening") << u"когда у меня встреча"_qs << QString();
        QTest::newRow("можно ли") << u"можно ли перенести"_qs << QString();
        QTest::newRow("particle ли") << u"купить ли хлеб"_qs << QString();
        // The letters ли also occur inside полить, so a plain substring search would wrongly drop
        // this task.
        QTest::newRow("particle as a word only") << u"полить цветы"_qs << u"Полить цветы"_qs;
        QTest::newRow("because") << u"потому что устал"_qs << QString();
        QTest::newRow("also") << u"also milk"_qs << QString();
        QTest::newRow("ну и") << u"ну и хлеб"_qs << QString();
        // A text that opens with потом keeps that word in its title when enough follows; the
        // shorter one below gives no title.
        QTest::newRow("later, long enough")
            << u"потом позвонить маме"_qs << u"Потом позвонить маме"_qs;
        QTest::newRow("later, too short") << u"потом купить"_qs << QString();
        QTest::newRow("stub") << u"подумать"_qs << QString();
        QTest::newRow("need to decide") << u"надо решить"_qs << QString();
        // A bare date says when but not what, unlike the фрак row above, where the same words
        // follow a task and stay.
        QTest::newRow("day of month") << u"9 числа"_qs << QString();
        QTest::newRow("ещё 2") << u"ещё 2"_qs << QString();
        QTest::newRow("ok") << u"ok"_qs << QString();
        QTest::newRow("да") << u"да"_qs << QString();
        QTest::newRow("bullets only") << u"- • *"_qs << QString();
    }

    void usableTitle()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        // A missing title is compared as an empty string, so one column serves both outcomes.
        QCOMPARE(AgentProposalQuality::usableTitle(text).value_or(QString()), title);
    }

    void builderFilesDatesAndReminders()
    {
        Fixture f;
        const QDateTime now = f.clock.now();
        const QList<TaskProposal> proposals = AgentProposalBuilder::fromModel(
            {
                {u"Отправить отчёт"_qs, u"WORK "_qs, u"2026-03-04T09:05"_qs, std::nullopt,
                 std::nullopt},
                {u"Что купить?"_qs, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                {u"Купить молоко"_qs, u"Garden"_qs, u"tomorrow"_qs, std::nullopt,
                 u"завтра в 10 купить молоко"_qs},
                {u"Позвонить маме"_qs, std::nullopt, std::nullopt, false, std::nullopt},
                {u"Созвон с командой"_qs, std::nullopt, std::nullopt, std::nullopt,
                 u"в понедельник созвон"_qs},
            },
            u"весь текст"_qs, *f.store, now, berlin());
        // The question gives no title and drops out without a gap: five entries become four
        // proposals, and those after it move up by one index.
        QCOMPARE(titles(proposals),
                 (QStringList {u"Отправить отчёт"_qs, u"Купить молоко"_qs, u"Позвонить маме"_qs,
                               u"Созвон с командой"_qs}));

        const TaskProposal &report = proposals[0];
        // The name is matched without regard to case or outer blanks: "WORK " finds Work.
        QCOMPARE(report.projectId, f.project(u"Work"_qs));
        QCOMPARE(report.dueAt, local(u"2026-03-04T09:05:00"_qs));
        // The entry leaves the reminder open. A certain date with a time turns it on, with the
        // advance of 15 minutes checked next.
        QVERIFY(report.remind && !report.allDay && !report.dueAmbiguous);
        QCOMPARE(report.advanceMinutes, (QList<qint64> {15}));
        QCOMPARE(report.rawFragment, u"весь текст"_qs); // no fragment: the whole utterance

        // unknown project: the router's guess; unreadable date: the fragment's words
        const TaskProposal &milk = proposals[1];
        QCOMPARE(milk.projectId, f.project(u"Shopping"_qs));
        // Compared with the resolver's own answer, so the check says where the date comes from.
        // The next line rules out that both sides are merely empty.
        QCOMPARE(milk.dueAt,
                 TemporalResolver::resolve(u"завтра в 10 купить молоко"_qs, now, berlin()).dueAt);
        QVERIFY(milk.dueAt && milk.remind);

        // Neither the entry nor the whole utterance holds a date, so there is nothing to be
        // reminded of.
        const TaskProposal &call = proposals[2];
        QVERIFY(!call.dueAt && !call.remind);
        QCOMPARE(call.projectId, f.project(u"Home"_qs));

        const TaskProposal &meeting = proposals[3];
        // The weekday in the fragment does give a due date, but one marked ambiguous, and that
        // keeps the reminder off.
        QVERIFY(meeting.dueAt && meeting.dueAmbiguous && !meeting.remind);
    }

    void builderNeedsAProject()
    {
        // The function given to the fixture fills its store file with the three usual projects,
        // all archived. An archived project takes no new tasks, so both ways return an empty list
        // rather than a proposal without a project.
        Fixture f([](const QString &path) {
            writeStoreFile(path,
                           {{QUuid::createUuid(), u"Home"_qs, std::nullopt, 0, true},
                            {QUuid::createUuid(), u"Work"_qs, std::nullopt, 1, true},
                            {QUuid::createUuid(), u"Shopping"_qs, std::nullopt, 2, true}});
        });
        QVERIFY(AgentProposalBuilder::fromModel({{u"Купить молоко"_qs, {}, {}, {}, {}}}, u"x"_qs,
                                                *f.store, f.clock.now(), berlin())
                    .isEmpty());
        QVERIFY(AgentCaptureParser::propose(u"купить молоко"_qs, *f.store, f.clock.now(), berlin())
                    .isEmpty());
    }

    void captureFragments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fragments");
        QTest::addColumn<QStringList>("titles");

        // Within a single line, commas and the word и separate fragments. Fragments keep their
        // spelling; capitals appear only in the titles.
        QTest::newRow("commas and и") << u"Купить молоко, хлеб и яйца"_qs
                                      << QStringList {u"Купить молоко"_qs, u"хлеб"_qs, u"яйца"_qs}
                                      << QStringList {u"Купить молоко"_qs, u"Хлеб"_qs, u"Яйца"_qs};
        // With several lines, each line is one fragment, so the comma in "bread, butter" no longer
        // splits. Bullets, the number and the carriage return are gone from the fragment already,
        // and blank lines give nothing.
        QTest::newRow("lines with bullets") << u"- milk\r\n• 2) bread, butter\n\n"_qs
                                            << QStringList {u"milk"_qs, u"bread, butter"_qs}
                                            << QStringList {u"Milk"_qs, u"Bread, butter"_qs};
        QTest::newRow("and splits words")
            << u"Call Tom AND Jerry"_qs << QStringList {u"Call Tom"_qs, u"Jerry"_qs}
            << QStringList {u"Call Tom"_qs, u"Jerry"_qs};
        // The words for the date leave the title but stay in the fragment.
        QTest::newRow("one fragment with a date")
            << u"позвонить маме завтра в 10"_qs << QStringList {u"позвонить маме завтра в 10"_qs}
            << QStringList {u"Позвонить маме"_qs};
        // Splitting returns the text even when no title can be made of it: one fragment, no
        // proposal.
        QTest::newRow("no title") << u"ok"_qs << QStringList {u"ok"_qs} << QStringList {};
        QTest::newRow("bullets only") << u"- •"_qs << QStringList {u"- •"_qs} << QStringList {};
    }

    void captureFragments()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, fragments);
        QFETCH(QStringList, titles);
        Fixture f;
        QCOMPARE(AgentCaptureParser::splitFragments(text), fragments);
        // The leading :: is needed because the fetched variable titles hides the function of that
        // name.
        QCOMPARE(::titles(AgentCaptureParser::propose(text, *f.store, f.clock.now(), berlin())),
                 titles);
    }

    void captureProposesRemindersForCertainDates()
    {
        Fixture f;
        // Three lines give one certain date, one ambiguous date and no date, in that order.
        const QList<TaskProposal> proposals = AgentCaptureParser::propose(
            u"позвонить маме завтра в 10\nв понедельник созвон\nкупить молоко"_qs, *f.store,
            f.clock.now(), berlin());
        QCOMPARE(proposals.size(), 3);
        // The fixture's clock stands on 2 March, so завтра в 10 is ten o'clock on the 3rd.
        QCOMPARE(proposals[0].dueAt, local(u"2026-03-03T10:00:00"_qs));
        QVERIFY(proposals[0].remind && !proposals[0].dueAmbiguous);
        QCOMPARE(proposals[0].rawFragment, u"позвонить маме завтра в 10"_qs);
        QVERIFY(proposals[1].dueAt && proposals[1].dueAmbiguous && !proposals[1].remind);
        QCOMPARE(proposals[1].projectId, f.project(u"Work"_qs));
        QVERIFY(!proposals[2].dueAt && !proposals[2].remind);
        QCOMPARE(proposals[2].projectId, f.project(u"Shopping"_qs));
        // The advance is filled in even without a date and with the reminder off.
        QCOMPARE(proposals[2].advanceMinutes, (QList<qint64> {15}));
    }
};

QTEST_GUILESS_MAIN(TestAgentProposals)
#include "tst_agentproposals.moc"
