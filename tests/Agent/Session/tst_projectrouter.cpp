/*
 * Checks which project ProjectRouter::suggestProjectId picks for a piece of text. The names in a
 * row become projects with fresh ids, the router answers with one of those ids or none, and the id
 * is turned back into a name so that a failure reads as words. List order matters, because some
 * rows expect the first project listed.
 */
#include "Agent/Session/ProjectRouter.h"

#include <QtTest>

namespace {
AgentProject project(const QString &name)
{
    return AgentProject {QUuid::createUuid(), name, std::nullopt, 0, false};
}

// Keeps two outcomes apart: "(none)" when no project was suggested, "(unknown)" when the id
// belongs to no project in the list.
QString nameOf(const std::optional<QUuid> &id, const QList<AgentProject> &projects)
{
    if (!id)
        return u"(none)"_qs;
    for (const AgentProject &p : projects) {
        if (p.id == *id)
            return p.name;
    }
    return u"(unknown)"_qs;
}
} // namespace

class TestProjectRouter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void suggestsProject_data()
    {
        QTest::addColumn<QStringList>("projects");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        const QStringList seeds {u"Home"_qs, u"Work"_qs, u"Shopping"_qs};
        QTest::newRow("russian shopping") << seeds << u"купить хлеб"_qs << u"Shopping"_qs;
        QTest::newRow("english shopping") << seeds << u"Grocery run"_qs << u"Shopping"_qs;
        QTest::newRow("russian work") << seeds << u"созвон с клиентом"_qs << u"Work"_qs;
        QTest::newRow("english work")
            << seeds << u"prepare slides for the MEETING"_qs << u"Work"_qs;
        QTest::newRow("default home") << seeds << u"починить кран"_qs << u"Home"_qs;
        QTest::newRow("shopping before work")
            << seeds << u"buy snacks for the meeting"_qs << u"Shopping"_qs;
        // "buy" counts in "buy snacks" above, but as the last word it picks nothing and the text
        // falls to Home.
        QTest::newRow("buy at the end is no word") << seeds << u"what to buy"_qs << u"Home"_qs;
        // The word is also found inside a longer one: "homework" contains "work".
        QTest::newRow("work inside homework") << seeds << u"finish homework"_qs << u"Work"_qs;
        QTest::newRow("names in any case")
            << QStringList {u"дом"_qs, u"ПОКУПКИ"_qs} << u"молоко"_qs << u"ПОКУПКИ"_qs;
        QTest::newRow("russian names")
            << QStringList {u"Дом"_qs, u"Работа"_qs} << u"дедлайн по релизу"_qs << u"Работа"_qs;
        QTest::newRow("shopping word without a shopping project")
            << QStringList {u"Home"_qs, u"Work"_qs} << u"купить билеты на встречу"_qs << u"Work"_qs;
        QTest::newRow("no home: first listed")
            << QStringList {u"Garden"_qs, u"Car"_qs} << u"fix it"_qs << u"Garden"_qs;
        // The two names differ in case alone, so the expected spelling shows which twin's id came
        // back.
        QTest::newRow("twins in case: first listed")
            << QStringList {u"work"_qs, u"WORK"_qs} << u"meeting"_qs << u"work"_qs;
        QTest::newRow("no projects") << QStringList {} << u"купить"_qs << u"(none)"_qs;
    }

    void suggestsProject()
    {
        QFETCH(QStringList, projects);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QList<AgentProject> list;
        for (const QString &name : projects)
            list.append(project(name));
        QCOMPARE(nameOf(ProjectRouter::suggestProjectId(text, list), list), expected);
    }
};

QTEST_GUILESS_MAIN(TestProjectRouter)
#include "tst_projectrouter.moc"
