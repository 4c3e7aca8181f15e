/*
 * Pins the fixed rules around the agent's model: which intent an utterance gets, which tools that
 * intent may use, what the tool catalogue holds and how the system prompt reads. Routing depends
 * on the text and on whether proposals are open, so the same word can lead to different intents.
 * An intent selects an allowlist of tool names, and the catalogue turns names into definitions in
 * its own order. The prompt tests build a time snapshot and a fact store and compare exact
 * passages of the text.
 */
#include "../AgentTestSupport.h"
#include "Agent/Session/AgentIntentRouter.h"
#include "Agent/Tools/AgentSystemPrompt.h"
#include "Agent/Tools/AgentToolCatalog.h"
#include "Platform/Text/UnicodeText.h"

#include <QtTest>

using namespace AgentTest;

// Lets the QtTest data tables store the enum in a QVariant, which addColumn and QFETCH go through.
Q_DECLARE_METATYPE(AgentIntent)

class TestAgentRouting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs an utterance and the open-proposals flag with one intent. Some rows contain
    // words of two intents and so fix which one wins: «сохрани и перенеси» confirms rather than
    // refines, and a reminder request that also says «сделал» counts as Complete.
    void route_data()
    {
        QTest::addColumn<QString>("utterance");
        QTest::addColumn<bool>("open");
        QTest::addColumn<AgentIntent>("intent");

        QTest::newRow("OK with proposals") << u"  OK "_qs << true << AgentIntent::Confirm;
        QTest::newRow("Cyrillic Ок with proposals") << u"\tОк\n"_qs << true << AgentIntent::Confirm;
        QTest::newRow("ok without proposals") << u"ok"_qs << false << AgentIntent::Chitchat;
        QTest::newRow("confirm stem") << u"Подтверди всё"_qs << true << AgentIntent::Confirm;
        QTest::newRow("save all") << u"Save all please"_qs << true << AgentIntent::Confirm;
        QTest::newRow("okay is no whole word") << u"okay"_qs << true << AgentIntent::Chitchat;
        QTest::newRow("refine") << u"перенеси на завтра"_qs << true << AgentIntent::Refine;
        QTest::newRow("confirm before refine")
            << u"сохрани и перенеси"_qs << true << AgentIntent::Confirm;
        QTest::newRow("move to without proposals")
            << u"move to work"_qs << false << AgentIntent::Chitchat;
        QTest::newRow("put in with proposals")
            << u"put in Shopping"_qs << true << AgentIntent::Refine;
        // The open flag makes no difference to this word: even with a draft waiting it means
        // Complete and does not confirm the draft.
        QTest::newRow("готово without proposals") << u"Готово"_qs << false << AgentIntent::Complete;
        QTest::newRow("готово with proposals") << u"Готово"_qs << true << AgentIntent::Complete;
        // The word alone is not enough: here it ends a statement and stays small talk, while in
        // the next row it opens a command with an object.
        QTest::newRow("I am complete") << u"I am complete"_qs << false << AgentIntent::Chitchat;
        QTest::newRow("complete the report")
            << u"complete the report"_qs << false << AgentIntent::Complete;
        QTest::newRow("complete before remind")
            << u"Напомни купить молоко, я сделал список"_qs << false << AgentIntent::Complete;
        QTest::newRow("remind me") << u"Remind me at 5"_qs << false << AgentIntent::Remind;
        QTest::newRow("напоминание stem")
            << u"поставь напоминание на 9"_qs << false << AgentIntent::Remind;
        QTest::newRow("task capture") << u"купить молоко"_qs << false << AgentIntent::Assist;
        QTest::newRow("agenda question")
            << u"что у меня на неделе?"_qs << false << AgentIntent::Assist;
        QTest::newRow("pasted list") << u"milk\nbread"_qs << false << AgentIntent::Assist;
        QTest::newRow("calendar question")
            << u"What's on my calendar tomorrow?"_qs << false << AgentIntent::Assist;
        QTest::newRow("weather question")
            << u"what is the weather in Paris?"_qs << false << AgentIntent::Chitchat;
    }

    void route()
    {
        QFETCH(QString, utterance);
        QFETCH(bool, open);
        QFETCH(AgentIntent, intent);
        QCOMPARE(AgentIntentRouter::route(utterance, open), intent);
    }

    // Tool names stand in alphabetical order because allowlists() sorts what it gets.
    // confirm_tasks appears under Confirm only, so no other intent offers the model a way to save
    // the draft; Chitchat gets no tools at all.
    void allowlists_data()
    {
        QTest::addColumn<AgentIntent>("intent");
        QTest::addColumn<QStringList>("tools");
        QTest::newRow("assist") << AgentIntent::Assist
                                << QStringList {u"cancel_reminder"_qs, u"get_now"_qs,
                                                u"list_calendar"_qs,   u"list_facts"_qs,
                                                u"list_projects"_qs,   u"list_tasks"_qs,
                                                u"propose_tasks"_qs,   u"remember_fact"_qs,
                                                u"set_reminder"_qs,    u"update_task"_qs};
        QTest::newRow("confirm") << AgentIntent::Confirm
                                 << QStringList {u"confirm_tasks"_qs, u"get_now"_qs,
                                                 u"set_reminder"_qs};
        QTest::newRow("refine") << AgentIntent::Refine
                                << QStringList {u"list_projects"_qs, u"propose_tasks"_qs,
                                                u"update_task"_qs};
        QTest::newRow("captureDump")
            << AgentIntent::CaptureDump
            << QStringList {u"get_now"_qs, u"list_projects"_qs, u"propose_tasks"_qs};
        QTest::newRow("queryAgenda")
            << AgentIntent::QueryAgenda
            << QStringList {u"get_now"_qs, u"list_calendar"_qs, u"list_tasks"_qs};
        QTest::newRow("remind") << AgentIntent::Remind
                                << QStringList {u"cancel_reminder"_qs, u"get_now"_qs,
                                                u"list_tasks"_qs, u"set_reminder"_qs};
        QTest::newRow("complete") << AgentIntent::Complete
                                  << QStringList {u"list_tasks"_qs, u"update_task"_qs};
        QTest::newRow("chitchat") << AgentIntent::Chitchat << QStringList {};
    }

    void allowlists()
    {
        QFETCH(AgentIntent, intent);
        QFETCH(QStringList, tools);
        // The allowlist comes without a fixed order, so it is sorted before the comparison with
        // the row.
        QStringList allowed = AgentIntentRouter::toolAllowlist(intent).values();
        allowed.sort();
        QCOMPARE(allowed, tools);
    }

    void catalogHoldsTheElevenToolsAndTheirExactSchemas()
    {
        QStringList names;
        for (const LLMToolDefinition &tool : AgentToolCatalog::all()) {
            names.append(tool.name);
            // A schema is kept as text, so a broken bracket would show up only when it is parsed;
            // the tool's name is printed on failure.
            QVERIFY2(JsonCoding::parseObject(tool.inputSchemaJSON.toUtf8()), qPrintable(tool.name));
        }
        QCOMPARE(names,
                 (QStringList {u"get_now"_qs, u"list_projects"_qs, u"propose_tasks"_qs,
                               u"confirm_tasks"_qs, u"list_tasks"_qs, u"update_task"_qs,
                               u"set_reminder"_qs, u"cancel_reminder"_qs, u"list_calendar"_qs,
                               u"list_facts"_qs, u"remember_fact"_qs}));
        // Gives an empty string for an unknown name, so a missing tool fails the length checks
        // below.
        const auto schema = [](const char *name) {
            for (const LLMToolDefinition &tool : AgentToolCatalog::all()) {
                if (tool.name == QLatin1String(name))
                    return tool.inputSchemaJSON;
            }
            return QString();
        };
        // lengths in characters and UTF-8 bytes pin the exact texts, dashes and Cyrillic included
        QCOMPARE(schema("propose_tasks").size(), 640);
        // 14 more bytes than characters: a Cyrillic letter adds one byte in UTF-8 and a dash two.
        // An edit that keeps the character count but swaps a dash for a hyphen still changes this
        // number.
        QCOMPARE(schema("propose_tasks").toUtf8().size(), 654);
        QCOMPARE(schema("remember_fact").size(), 461);
        QCOMPARE(schema("remember_fact").toUtf8().size(), 463);
        QCOMPARE(schema("get_now").size(), 62);
        // The length of get_now is checked just above, so this cannot pass by comparing two empty
        // strings.
        QCOMPARE(schema("list_facts"), schema("get_now"));
        QVERIFY(
            schema("list_calendar").contains(u"0=today, 1=tomorrow (ignored if week_offset set)"));
    }

    void definitionsFollowCatalogOrder()
    {
        // Asked for in reverse order and with a name the catalogue lacks: get_now comes first in
        // the catalogue, so it comes first here, and the unknown name is dropped without an error.
        const QList<LLMToolDefinition> chosen = AgentToolCatalog::definitions(
            {u"remember_fact"_qs, u"get_now"_qs, u"no_such_tool"_qs});
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen[0].name, u"get_now"_qs);
        QCOMPARE(chosen[1].name, u"remember_fact"_qs);
        QVERIFY(AgentToolCatalog::definitions({u"nothing"_qs}).isEmpty());
        QVERIFY(AgentToolCatalog::definitions({}).isEmpty());
    }

    void systemPromptWithoutFacts()
    {
        Fixture fixture;
        // The locale is passed in so that the weekday reads Thursday whatever language the system
        // uses.
        TimeContextSnapshot clock = TimeContextSnapshot::make(local(u"2026-03-05T09:41:07"_qs),
                                                              berlin(), QLocale(QLocale::English));
        const QString prompt = AgentSystemPrompt::make(clock, *fixture.facts);
        QVERIFY(prompt.startsWith(u"You are Brimlet Personal Agent on Linux. Local TaskStore is "
                                  "durable task memory; FactStore holds prefs.\n\nClock: "
                                  "2026-03-05T09:41:07 (Thursday, Europe/Berlin). Call get_now if "
                                  "you need a fresh clock.\n\nUser prefs: (none saved yet).\n\n"
                                  "Decide with tools (do not guess from chat history alone):\n"));
        QVERIFY(prompt.endsWith(u"\n\nForbidden: “я записал / создал задачу / список сохранён” "
                                "without confirm_tasks (UI Confirm)."));
        // The middle of the prompt is not spelled out here; 26 line breaks, or 27 lines, catch a
        // line added or lost there.
        QCOMPARE(prompt.count(QLatin1Char('\n')), 26);
        QVERIFY(prompt.contains(u"reply with exactly NEED_WEB_ASK (nothing else)"));
    }

    void systemPromptListsTrustedFacts()
    {
        Fixture fixture;
        const QDateTime t = fixture.clock.now();
        // The key is given with a space and printed as work_hours. Both facts, at 0.95 and 0.8,
        // count as high confidence, and the expected order fits both the order of saving and
        // falling confidence.
        fixture.facts->remember(u"work hours"_qs, u"is"_qs, u"until 18:00"_qs, 0.95,
                                AgentFactSource::Explicit, std::nullopt, t);
        fixture.facts->remember(u"coffee"_qs, u"is"_qs, u"black"_qs, 0.8, AgentFactSource::Explicit,
                                std::nullopt, t);
        const QString prompt
            = AgentSystemPrompt::make(TimeContextSnapshot::make(t, berlin()), *fixture.facts);
        QVERIFY(prompt.contains(u"\n\nUser prefs (high-confidence only):\n- work_hours is until "
                                "18:00\n- coffee is black\n\nDecide with tools"));
        QCOMPARE(prompt, UnicodeText::trimmed(prompt));
    }
};

QTEST_GUILESS_MAIN(TestAgentRouting)
#include "tst_agentrouting.moc"
