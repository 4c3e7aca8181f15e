/*
 * Checks the rules that decide where a mini-app's page may navigate and what it may load. A
 * temporary folder holds two apps, notes and other, and a secret outside both that notes links to;
 * initTestCase makes them once and the later tests only read them. Each check builds its policy
 * from a port and the apps folder, and no server is started. In the table tests Qt runs the _data
 * function first, then the test of the same name once per row.
 */
#include "MiniAppTestSupport.h"
#include "MiniApps/MiniAppOrigin.h"
#include "MiniApps/MiniAppPagePolicy.h"

#include <QTemporaryDir>
#include <QTest>

using Navigation = MiniAppPagePolicy::Navigation;
// Makes the enum known to Qt's meta-type system, which carries the values of a test table's
// columns.
Q_DECLARE_METATYPE(MiniAppPagePolicy::Navigation)

// Where a mini-app's page may go and what it may load: its own address only, the web outside,
// nothing of another app, this computer or the local network.
class TestMiniAppPagePolicy : public QObject
{
    Q_OBJECT

private:
    // The same number is written out in the addresses below, so changing it here alone would make
    // the app's own pages count as pages on another port.
    static constexpr quint16 Port = 40123;
    QTemporaryDir m_dir;

    // One level below the temporary folder, so that secret.txt can lie beside it, outside the
    // apps.
    QString apps() const { return m_dir.filePath(QStringLiteral("MiniApps")); }
    QUrl file(const QString &relative) const
    {
        return QUrl::fromLocalFile(apps() + QLatin1Char('/') + relative);
    }
    MiniAppPagePolicy policy() const { return MiniAppPagePolicy(Port, apps()); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(MiniAppTest::writeFile(apps() + QStringLiteral("/notes/index.html"), "n"));
        QVERIFY(MiniAppTest::writeFile(apps() + QStringLiteral("/notes/img/a.png"), "p"));
        QVERIFY(MiniAppTest::writeFile(apps() + QStringLiteral("/other/index.html"), "o"));
        QVERIFY(MiniAppTest::writeFile(m_dir.filePath(QStringLiteral("secret.txt")), "s"));
        // The link's own path lies in notes but its target lies outside the apps folder, so a
        // check of the path alone would take it for one of the app's files.
        QFile::link(m_dir.filePath(QStringLiteral("secret.txt")),
                    apps() + QStringLiteral("/notes/secret.txt"));
    }

    void navigations_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<Navigation>("expected");
        const QString own = QStringLiteral("http://notes.localhost:40123/notes/");
        QTest::newRow("its entry") << own + "index.html" << true << Navigation::Allow;
        // No a/b.html was written to disk: a server address need not name an existing file, and
        // neither the query nor the fragment counts against it.
        QTest::newRow("a page of its own in a frame")
            << own + "a/b.html?x#y" << false << Navigation::Allow;
        // The same address gets two answers: about:blank may fill a frame inside the page, but may
        // not replace the page itself.
        QTest::newRow("an empty frame") << "about:blank" << false << Navigation::Allow;
        QTest::newRow("an empty page") << "about:blank" << true << Navigation::Refuse;
        QTest::newRow("out of its folder")
            << "http://notes.localhost:40123/other/index.html" << true << Navigation::Refuse;
        // The path /notes/../other/index.html starts with the app's folder as text but resolves to
        // /other/index.html, so comparing prefixes without resolving the dots would let it
        // through.
        QTest::newRow("climbing out") << own + "../other/index.html" << true << Navigation::Refuse;
        // Host and folder agree with each other here, but they belong to other, while the question
        // is asked for notes.
        QTest::newRow("another app")
            << "http://other.localhost:40123/other/index.html" << true << Navigation::Refuse;
        QTest::newRow("the server by address")
            << "http://127.0.0.1:40123/notes/index.html" << true << Navigation::Refuse;
        QTest::newRow("another port")
            << "http://notes.localhost:8080/notes/index.html" << true << Navigation::Refuse;
        QTest::newRow("a web page")
            << "https://example.com/docs" << true << Navigation::OpenOutside;
        // Going outside is for the main frame; a frame that heads for the web is refused, so an
        // embedded ad cannot open the browser.
        QTest::newRow("a web page in a frame")
            << "https://example.com/ad" << false << Navigation::Refuse;
        // Plain http in the main frame, like a web page, yet an address on the local network or
        // this computer is not handed to the outside either.
        QTest::newRow("the local network") << "http://192.168.1.1/" << true << Navigation::Refuse;
        QTest::newRow("localhost") << "http://localhost:631/" << true << Navigation::Refuse;
        QTest::newRow("mail") << "mailto:a@example.com" << true << Navigation::Refuse;
        QTest::newRow("the program's resources")
            << "qrc:/miniapps/RavloBootstrap.js" << true << Navigation::Refuse;
        QTest::newRow("a file") << "file:///etc/passwd" << true << Navigation::Refuse;
    }
    void navigations()
    {
        QFETCH(QString, url);
        QFETCH(bool, mainFrame);
        QFETCH(Navigation, expected);
        QCOMPARE(policy().navigation("notes", QUrl(url), mainFrame), expected);
    }

    void aPageFromItsFileStaysInItsFolder()
    {
        QCOMPARE(policy().navigation("notes", file("notes/index.html"), true), Navigation::Allow);
        QCOMPARE(policy().navigation("notes", file("other/index.html"), true), Navigation::Refuse);
        // Refused although the path is inside notes, because the link leads to secret.txt; the
        // file's real place decides.
        QCOMPARE(policy().navigation("notes", file("notes/secret.txt"), true), Navigation::Refuse);
        QVERIFY(policy().isAppPage("notes", file("notes/img/a.png")));
        // The file exists and belongs to an app, but membership is judged for the id given, here
        // other.
        QVERIFY(!policy().isAppPage("other", file("notes/index.html")));
    }

    void newWindowsAreNeverMade()
    {
        QCOMPARE(policy().newWindow("notes", QUrl("https://example.com/")),
                 Navigation::OpenOutside);
        // Even the app's own page, which the same window may navigate to, gets no new window.
        QCOMPARE(policy().newWindow("notes", QUrl("http://notes.localhost:40123/notes/x.html")),
                 Navigation::Refuse);
        QCOMPARE(policy().newWindow("notes", QUrl("http://127.0.0.1:9/")), Navigation::Refuse);
        QCOMPARE(policy().newWindow("notes", QUrl("javascript:alert(1)")), Navigation::Refuse);
    }

    void loads_data()
    {
        QTest::addColumn<QString>("request");
        // mayLoad takes no app id: the address of the page that asks tells which app's files it
        // may read.
        QTest::addColumn<QString>("firstParty");
        QTest::addColumn<bool>("allowed");
        const QString page = QStringLiteral("http://notes.localhost:40123/notes/index.html");
        QTest::newRow("its own files")
            << "http://notes.localhost:40123/notes/app.js" << page << true;
        QTest::newRow("the web") << "https://cdn.example/radio.mp3" << page << true;
        QTest::newRow("a web socket") << "wss://live.example/feed" << page << true;
        QTest::newRow("inline data") << "data:image/png;base64,AA==" << page << true;
        QTest::newRow("another app's files")
            << "http://other.localhost:40123/other/index.html" << page << false;
        QTest::newRow("the server by address")
            << "http://127.0.0.1:40123/other/index.html" << page << false;
        // The host is the app's own name, so the port alone makes the difference between its
        // server and another service here.
        QTest::newRow("another port of this computer")
            << "http://notes.localhost:631/" << page << false;
        QTest::newRow("localhost") << "http://localhost:8080/" << page << false;
        QTest::newRow("the local network") << "http://10.0.0.1/api" << page << false;
        // Port and path match the app's own; the loopback host is what refuses it.
        QTest::newRow("IPv6 loopback") << "http://[::1]:40123/notes/a.js" << page << false;
        QTest::newRow("a file") << "file:///etc/passwd" << page << false;
        QTest::newRow("the program's resources")
            << "qrc:/miniapps/RavloBootstrap.js" << page << false;
        // A file address is refused to a page from the server, but a page opened from its file may
        // read files in its own app's folder.
        QTest::newRow("a page from its file reads its folder")
            << file("notes/img/a.png").toString() << file("notes/index.html").toString() << true;
        QTest::newRow("but not another app's")
            << file("other/index.html").toString() << file("notes/index.html").toString() << false;
        QTest::newRow("nor a link out of it")
            << file("notes/secret.txt").toString() << file("notes/index.html").toString() << false;
    }
    void loads()
    {
        QFETCH(QString, request);
        QFETCH(QString, firstParty);
        QFETCH(bool, allowed);
        QCOMPARE(policy().mayLoad(QUrl(request), QUrl(firstParty)), allowed);
    }

    void withoutAServerNothingLocalLoads()
    {
        const MiniAppPagePolicy stopped(0, apps());
        // Port 0 stands for no server, so even a page and a script that share one address get
        // nothing from it.
        QVERIFY(!stopped.mayLoad(QUrl("http://notes.localhost:40123/notes/a.js"),
                                 QUrl("http://notes.localhost:40123/notes/index.html")));
        // The address names port 0 itself, so merely comparing ports would find a match; 0 has to
        // be ruled out separately.
        QVERIFY(!stopped.isAppPage("notes", QUrl("http://notes.localhost:0/notes/index.html")));
    }

    void theBaseAddressIsTheAppsOwn()
    {
        QCOMPARE(MiniAppOrigin::baseURL("notes", Port).toString(),
                 QStringLiteral("http://notes.localhost:40123/notes/"));
        // Host names ignore case, so NOTES.localhost is still the app's own host.
        QVERIFY(
            MiniAppOrigin::isInside(QUrl("http://NOTES.localhost:40123/notes/a"), "notes", Port));
        // Host, port and path are right here; the user name and password in front of the host are
        // enough to put the address outside.
        QVERIFY(!MiniAppOrigin::isInside(QUrl("http://u:p@notes.localhost:40123/notes/a"), "notes",
                                         Port));
    }
};

QTEST_GUILESS_MAIN(TestMiniAppPagePolicy)
#include "tst_miniapppagepolicy.moc"
