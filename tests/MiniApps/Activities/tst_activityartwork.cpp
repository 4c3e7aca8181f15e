/*
 * Fetches artwork for one app's activities and checks which addresses yield a picture and whether
 * a server was contacted for it. App files are written into a sandbox, and a local HTTP server
 * answers for web addresses. Host lookup and address policy are replaced where a test needs them,
 * so that made-up host names lead to this computer. Request counts tell a refusal before
 * connecting from one made after a redirect.
 */
#include "../MiniAppTestSupport.h"
#include "FixtureHttpServer.h"
#include "MiniApps/Activities/ActivityArtwork.h"
#include "MiniApps/Bridge/MiniAppAddressFilter.h"
#include "Storage/AppPaths.h"

#include <QImage>
#include <QTest>

using namespace MiniAppTest;

namespace {

QImage fetched(const QString &appId, const QUrl &url)
{
    // Runs an event loop until the coroutine is done, so the tests can read like plain calls.
    return QCoro::waitFor(ActivityArtwork::fetch(appId, url));
}

} // namespace

// Where a media activity's artwork may come from: its app's own folder, or for an app that may
// use the network the web, by addresses a page may reach.
class TestActivityArtwork : public QObject
{
    Q_OBJECT

private:
    // Radio makes each request; Notepad just owns the file that Radio must not get.
    static inline const QString Radio = QStringLiteral("app.test.radio");
    static inline const QString Notepad = QStringLiteral("app.test.notepad");
    std::unique_ptr<Sandbox> m_sandbox;
    FixtureHttpServer m_server; // what this computer answers, whatever Host is asked for

private Q_SLOTS:
    void initTestCase()
    {
        m_sandbox = std::make_unique<Sandbox>();
        const QString apps = AppPaths::miniAppsDirectory();
        // Each picture has its own size, 32x24, 16x16 and 20x20 from the server, so the size of a
        // result tells where it came from.
        QVERIFY(writeFile(apps + QLatin1Char('/') + Radio + QStringLiteral("/art/cover.png"),
                          png(32, 24)));
        QVERIFY(writeFile(apps + QLatin1Char('/') + Notepad + QStringLiteral("/secret.png"),
                          png(16, 16)));
        // The link's path lies in Radio's folder and its target is a readable picture, so a
        // refusal has to come from looking at where the link leads.
        QVERIFY(QFile::link(apps + QLatin1Char('/') + Notepad + QStringLiteral("/secret.png"),
                            apps + QLatin1Char('/') + Radio + QStringLiteral("/art/link.png")));
        QVERIFY(m_server.listen());
        m_server.route(QStringLiteral("/cover.png"),
                       FixtureResponse::text(png(20, 20), "image/png"));
        // Built after listen(), because the address it redirects to contains the server's port.
        FixtureResponse hop = FixtureResponse::text("", "text/plain", 302);
        hop.headers.append(
            {"Location",
             "http://intranet.test:" + QByteArray::number(m_server.port()) + "/cover.png"});
        m_server.route(QStringLiteral("/hop"), hop);
    }
    void init()
    {
        // A cached picture would be returned without a request and falsify the counts.
        ActivityArtwork::clearCache();
        m_server.clearRequests();
    }
    void cleanup()
    {
        // Done here and not at the end of the test, since a failed check returns early and would
        // leave the replacements in place for the next one.
        ActivityArtwork::setResolverForTesting(nullptr);
        ActivityArtwork::setAddressPolicyForTesting(nullptr);
    }
    void cleanupTestCase() { m_sandbox.reset(); }

    void anAppsOwnFilesAreReadFromItsFolderOnly_data()
    {
        QTest::addColumn<QString>("url");
        // A null QImage has the size 0x0, which therefore stands for "no artwork".
        QTest::addColumn<QSize>("size");
        const QString port = QString::number(m_server.port());
        QTest::newRow("its file") << "http://app.test.radio.localhost/app.test.radio/art/cover.png"
                                  << QSize(32, 24);
        QTest::newRow("its file at the file server's port")
            << "http://app.test.radio.localhost:" + port + "/app.test.radio/art/cover.png"
            << QSize(32, 24);
        QTest::newRow("a link out of its folder")
            << "http://app.test.radio.localhost/app.test.radio/art/link.png" << QSize(0, 0);
        QTest::newRow("another app's file by its own host")
            << "http://app.test.radio.localhost/app.test.notepad/secret.png" << QSize(0, 0);
        QTest::newRow("another app's file by that app's host")
            << "http://app.test.notepad.localhost:" + port + "/app.test.notepad/secret.png"
            << QSize(0, 0);
        QTest::newRow("climbing out")
            << "http://app.test.radio.localhost/app.test.radio/../app.test.notepad/secret.png"
            << QSize(0, 0);
        // The server does have a picture at this path, so an empty result together with a count of
        // zero shows the address was refused, not merely unanswered.
        QTest::newRow("this computer by name")
            << "http://localhost:" + port + "/cover.png" << QSize(0, 0);
    }
    void anAppsOwnFilesAreReadFromItsFolderOnly()
    {
        QFETCH(QString, url);
        QFETCH(QSize, size);
        QCOMPARE(fetched(Radio, QUrl(url)).size(), size);
        QCOMPARE(m_server.requestCount(), 0); // no server is asked for an app's files
    }

    void webArtworkComesOnlyFromWhereAPageMayConnect()
    {
        const QString port = QString::number(m_server.port());
        // The resolver is a coroutine and takes the host by value, because a reference could
        // outlive its string across a suspension.
        ActivityArtwork::setResolverForTesting([](QString host) -> QCoro::Task<MiniAppHostLookup> {
            if (host == QLatin1String("covers.test"))
                co_return MiniAppHostLookup {{QHostAddress(QHostAddress::LocalHost)}, {}};
            if (host == QLatin1String("intranet.test")) // this computer, written another way
                co_return MiniAppHostLookup {{QHostAddress(QStringLiteral("::ffff:127.0.0.1"))},
                                             {}};
            co_return MiniAppHostLookup {{}, QStringLiteral("Host not found: ") + host};
        });

        // a name of this computer: nothing is asked
        QVERIFY(fetched(Radio, QUrl("http://covers.test:" + port + "/cover.png")).isNull());
        QCOMPARE(m_server.requestCount(), 0);

        // let through, the stand-in serves; a redirect is judged again where it leads
        ActivityArtwork::setAddressPolicyForTesting([](const QHostAddress &address) {
            return address != QHostAddress(QHostAddress::LocalHost)
                && MiniAppAddressFilter::isBlocked(address);
        });
        QCOMPARE(fetched(Radio, QUrl("http://covers.test:" + port + "/cover.png")).size(),
                 QSize(20, 20));
        ActivityArtwork::clearCache();
        QVERIFY(fetched(Radio, QUrl("http://covers.test:" + port + "/hop")).isNull());
        QCOMPARE(m_server.requestCount(QStringLiteral("/hop")), 1);
        // The redirect was followed as far as judging its target: /hop was asked once, but its
        // /cover.png never, which leaves the count at 1.
        QCOMPARE(m_server.requestCount(QStringLiteral("/cover.png")), 1); // the first fetch only
    }
};

QTEST_MAIN(TestActivityArtwork)
#include "tst_activityartwork.moc"
