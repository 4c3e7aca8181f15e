#include "App/LaunchRequest.h"

#include <QtTest>

class TestLaunchRequest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("forRunningInstance");

        const int run = int(LaunchRequest::Kind::Run);
        const int error = int(LaunchRequest::Kind::Error);
        QTest::newRow("plain start; a second one toggles") << QStringList {} << run << ""
                                                           << "toggleIsland";
        QTest::newRow("settings") << QStringList {"--settings"} << run << "openSettings"
                                  << "openSettings";
        QTest::newRow("toggle") << QStringList {"--toggle-island"} << run << "toggleIsland"
                                << "toggleIsland";
        QTest::newRow("both at once")
            << QStringList {"--settings", "--toggle-island"} << error << ""
            << "toggleIsland";
        QTest::newRow("unknown option") << QStringList {"--setings"} << error << ""
                                        << "toggleIsland";
        QTest::newRow("a stray argument") << QStringList {"settings"} << error << ""
                                          << "toggleIsland";
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, kind);
        QFETCH(QString, action);
        QFETCH(QString, forRunningInstance);
        const LaunchRequest request
            = LaunchRequest::parse(QStringList {QStringLiteral("brimlet")} + arguments);
        QCOMPARE(int(request.kind), kind);
        QCOMPARE(request.action, action);
        QCOMPARE(request.actionForRunningInstance(), forRunningInstance);
        if (request.kind == LaunchRequest::Kind::Error)
            QVERIFY(!request.text.isEmpty());
    }

    void helpNamesTheSettingsOption()
    {
        const LaunchRequest request = LaunchRequest::parse({"brimlet", "--help"});
        QCOMPARE(request.kind, LaunchRequest::Kind::Help);
        QVERIFY(request.text.contains(QLatin1String("--settings")));
        QVERIFY(request.action.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLaunchRequest)
#include "tst_launchrequest.moc"
