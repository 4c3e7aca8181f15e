/*
 * Checks that the address table starts out with https addresses, that a JSON override replaces
 * just the entries it can use, and that a file named by an environment variable feeds the shared
 * table. The variable and the shared table are process-wide state, so cleanup() resets both after
 * each test function.
 */
#include "Widgets/Payloads/WidgetEndpoints.h"

#include <QTemporaryDir>
#include <QtTest>

// The table of service addresses and the override file that points the widget side at staging
// servers or local fixtures.
class TestWidgetEndpoints : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        qunsetenv(WidgetEndpoints::EnvironmentVariable);
        WidgetEndpoints::setShared(std::nullopt);
    }

    void defaultsAreThePublicServices()
    {
        const WidgetEndpoints endpoints;
        const QStringList names = WidgetEndpoints::serviceNames();
        QCOMPARE(names.size(), 19);
        for (const QString &name : names) {
            const QString base = endpoints.baseURL(name);
            // Paths are joined on with their own leading slash, so a base that ended in one would
            // give a double slash. The name is the failure message, as the loop would otherwise
            // hide which service failed.
            QVERIFY2(base.startsWith(u"https://"_qs) && !base.endsWith(u'/'), qPrintable(name));
        }
        QCOMPARE(endpoints.baseURL(u"nonsense"_qs), QString());
        QCOMPARE(endpoints.wikipediaBaseURL(u"sv"_qs), u"https://sv.wikipedia.org"_qs);
    }

    void overrides()
    {
        QStringList problems;
        // The first two entries are usable. The other four each add one problem: an ftp scheme, a
        // query in the base, a number instead of a string, and a name the table does not have.
        const QByteArray file = "{\"openMeteoForecast\": \"http://127.0.0.1:8080/\","
                                " \"wikipedia\": \"http://127.0.0.1:9090/wiki-{lang}\","
                                " \"frankfurter\": \"ftp://rates.example.com\","
                                " \"tvmaze\": \"https://shows.example.com?x=1\","
                                " \"nominatim\": 42,"
                                " \"horoscope\": \"https://stars.example.com\"}";
        const WidgetEndpoints endpoints = WidgetEndpoints::withOverrides(file, &problems);
        QCOMPARE(endpoints.baseURL(WidgetEndpoints::OpenMeteoForecast),
                 u"http://127.0.0.1:8080"_qs);
        // The edition replaces "{lang}" wherever the override puts it, here in the path instead of
        // the host name.
        QCOMPARE(endpoints.wikipediaBaseURL(u"ru"_qs), u"http://127.0.0.1:9090/wiki-ru"_qs);
        // Unusable entries keep the public address, each with its reason.
        const WidgetEndpoints defaults;
        for (const QString &kept :
             {WidgetEndpoints::Frankfurter, WidgetEndpoints::TVmaze, WidgetEndpoints::Nominatim})
            QCOMPARE(endpoints.baseURL(kept), defaults.baseURL(kept));
        QCOMPARE(problems.size(), 4);
        QVERIFY(problems.join(u'\n').contains(u"unknown service \"horoscope\""_qs));

        problems.clear();
        // Valid JSON that is not an object changes nothing and counts as one problem for the whole
        // file.
        QCOMPARE(WidgetEndpoints::withOverrides("[1]", &problems), WidgetEndpoints());
        QCOMPARE(problems.size(), 1);
    }

    void environmentFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"endpoints.json"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"googleNews\": \"http://127.0.0.1:7070\"}");
        // Closing flushes the buffered bytes, so the table finds the full content when it opens
        // the path itself.
        file.close();

        qputenv(WidgetEndpoints::EnvironmentVariable, path.toUtf8());
        QCOMPARE(WidgetEndpoints::shared().baseURL(WidgetEndpoints::GoogleNews),
                 u"http://127.0.0.1:7070"_qs);

        // A file that cannot be read leaves the public addresses.
        qputenv(WidgetEndpoints::EnvironmentVariable, dir.filePath(u"missing.json"_qs).toUtf8());
        QCOMPARE(WidgetEndpoints::fromEnvironment(), WidgetEndpoints());
    }
};

QTEST_GUILESS_MAIN(TestWidgetEndpoints)
#include "tst_widgetendpoints.moc"
