/*
 * Tests the model behind the Claude section with a temporary folder, a fake clock and a fake
 * launcher, all wired in by makeSection(). A case steers the model from outside: it writes or
 * removes the discovery file, adds the package or sets what the launcher allows, then advances the
 * clock and reads the properties. Advancing by hand lets the polling and the copied mark be
 * checked to the millisecond without waiting.
 */
#include "MiniApps/Gateway/MiniAppBridgeSession.h"
#include "Settings/Panes/ClaudeBridgeSettingsSectionModel.h"

#include "FakeApplicationLauncher.h"
#include "FakeClock.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// The session a listening gateway announces, written by the gateway's own writer.
MiniAppBridgeSession gatewaySession(const QDateTime &updatedAt)
{
    MiniAppBridgeSession session;
    session.port = 49152;
    session.token = QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    session.updatedAt = updatedAt;
    return session;
}

// A failing QVERIFY returns from this helper alone: the case is marked as failed but runs on. The
// file is closed as it goes out of scope, so the bytes are in place when the call returns.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// The Apps tab: ready while the gateway's discovery file is there and well formed (read when the
// tab is shown and every 2 s while it is), the connect button with the real outcome, and the
// example prompt copied exactly.
class TestClaudeBridgeSettingsSection : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScopedFakeClock> m_clock;
    // Sections hold a pointer to this member. They are locals of the cases, so the launcher
    // outlives them.
    FakeApplicationLauncher m_launcher;

    QString discoveryFile() const { return m_dir->filePath(QStringLiteral("claude-bridge.json")); }
    // Sits beside the bin folder that makeSection() names as the program folder; the lookup goes
    // from there to share/brimlet.
    QString packageFolder() const { return m_dir->filePath(QStringLiteral("share/brimlet")); }
    QString dataFolder() const { return m_dir->filePath(QStringLiteral("data")); }

    std::unique_ptr<ClaudeBridgeSettingsSectionModel> makeSection()
    {
        ClaudeBridgeSettingsSectionModel::Services services;
        services.discoveryFile = discoveryFile();
        const QString root = m_dir->path();
        const QString data = dataFolder();
        // The paths are captured by value, because the callable is used after makeSection() has
        // returned. No data folders or source root are set, so a package from the system or a
        // checkout cannot slip in and canConnect() stays false until addPackage() has run.
        services.packageLocations = [root, data] {
            ClaudeDesktopMCPB::Locations locations;
            locations.programFolder = root + QStringLiteral("/bin");
            locations.destinationFolder = data;
            return locations;
        };
        services.launcher = &m_launcher;
        return std::make_unique<ClaudeBridgeSettingsSectionModel>(services);
    }

    // Two bytes will do: the lookup goes by the file's name and place and does not open it as an
    // archive.
    void addPackage()
    {
        QDir().mkpath(packageFolder());
        write(packageFolder() + QStringLiteral("/brimlet-mcp.mcpb"), "PK");
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QDir().mkpath(dataFolder());
        m_clock = std::make_unique<ScopedFakeClock>();
        // Assigned in place, which drops the opens and settings of the case before.
        m_launcher = FakeApplicationLauncher();
    }

    // init() builds the next clock before the assignment lets go of the old one, so without this
    // reset two ScopedFakeClocks would exist at the same time.
    void cleanup() { m_clock.reset(); }

    // What the gateway writes is what the section reads as ready; anything else that stands
    // in its place is not. (The decoder's every rule is the gateway's, tested with it.)
    void discoveryFileDecides_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("ready");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QTest::newRow("the gateway's session") << gatewaySession(now).toJson() << true;
        QTest::newRow("an old session still counts")
            << gatewaySession(now.addYears(-3)).toJson() << true;
        QTest::newRow("no token") << QByteArray(
            R"({"host":"h","port":1,"updatedAt":"2026-03-02T09:00:00Z"})")
                                  << false;
        QTest::newRow("date as a number")
            << QByteArray(R"({"host":"h","port":1,"token":"t","updatedAt":794000000})") << false;
        // The four bytes taken off the end include the closing brace, so what remains is not whole
        // JSON, like a file caught half written.
        QTest::newRow("cut short") << gatewaySession(now).toJson().chopped(4) << false;
        // A file that exists without content; the missing file is covered by
        // statusFollowsTheGatewayWhileShown().
        QTest::newRow("empty") << QByteArray() << false;
    }

    void discoveryFileDecides()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, ready);
        // Written before the section is shown, so the read that setOnScreen(true) makes at once
        // decides the result and the clock need not move.
        write(discoveryFile(), content);
        auto section = makeSection();
        section->setOnScreen(true);
        QCOMPARE(section->ready(), ready);
    }

    void statusFollowsTheGatewayWhileShown()
    {
        auto section = makeSection();
        section->setOnScreen(true);
        QVERIFY(!section->ready());
        QCOMPARE(section->statusTitle(), QStringLiteral("Start Brimlet to connect Claude"));
        QCOMPARE(section->statusSymbol(), QStringLiteral("exclamationmark.triangle.fill"));
        // The symbol doubles as a resource name, so a status whose icon was not built in fails
        // here instead of showing a blank.
        QVERIFY(QFile::exists(u":/icons/"_qs + section->statusSymbol() + u".svg"_qs));

        // write() returns an error or nothing, so std::nullopt means the file was written.
        QCOMPARE(gatewaySession(QDateTime::currentDateTimeUtc()).write(discoveryFile()),
                 std::nullopt);
        // The section was shown at 0 ms and read the file then, so the next read is due at 2000
        // ms: still not ready at 1999, ready one millisecond later.
        m_clock->advance(1999ms);
        QVERIFY(!section->ready());
        m_clock->advance(1ms);
        QVERIFY(section->ready());
        QCOMPARE(section->statusTitle(), QStringLiteral("Ready \u2014 Claude can install apps"));
        QCOMPARE(section->statusSymbol(), QStringLiteral("checkmark.circle.fill"));
        QVERIFY(QFile::exists(u":/icons/"_qs + section->statusSymbol() + u".svg"_qs));

        QFile::remove(discoveryFile()); // the gateway stopped
        m_clock->advance(2s);
        QVERIFY(!section->ready());

        // off screen nothing is read
        section->setOnScreen(false);
        write(discoveryFile(), gatewaySession(QDateTime::currentDateTimeUtc()).toJson());
        // Ten seconds would hold five reads at the 2 s pace; with a good file in place, staying
        // not ready shows that none of them took place.
        m_clock->advance(10s);
        QVERIFY(!section->ready());
        section->setOnScreen(true); // shown again: read at once
        QVERIFY(section->ready());
    }

    void connectShowsTheRealOutcome()
    {
        auto section = makeSection();
        section->setOnScreen(true);
        QVERIFY(!section->canConnect()); // no package anywhere: the button is off, no red line
        QVERIFY(!section->installFailed());

        addPackage();
        m_clock->advance(2s);
        QVERIFY(section->canConnect());

        // Claude Desktop is not installed and nothing takes the file
        m_launcher.defaultOpenerSucceeds = false;
        // The spy must exist before the press, or an outcome reported during the call itself would
        // be missed.
        QSignalSpy finished(section.get(), &ClaudeBridgeSettingsSectionModel::connectFinished);
        section->connectClaudeDesktop();
        // The signal may come during the call or later from the event loop. The count catches the
        // first; wait() alone looks only for a new signal and would time out if it had already
        // fired.
        QVERIFY(finished.count() == 1 || finished.wait());
        QVERIFY(section->installFailed());
        const QString copy = dataFolder() + QStringLiteral("/brimlet-mcp.mcpb");
        // "default" is what the fake launcher records for the desktop's own opener. It is handed
        // the copy in the data folder, not the package under share.
        QCOMPARE(m_launcher.opened.constLast(), qMakePair(QStringLiteral("default"), copy));

        // installed now: a later press succeeds and the red line goes
        m_launcher.installed.insert(ClaudeDesktopMCPB::ClaudeDesktopIds.constFirst(),
                                    QStringLiteral("/usr/share/applications/claude.desktop"));
        // defaultOpenerSucceeds is still false, so this success can only come from the application
        // just installed.
        section->connectClaudeDesktop();
        QVERIFY(finished.count() == 2 || finished.wait());
        QVERIFY(!section->installFailed());
        QCOMPARE(m_launcher.opened.constLast(),
                 qMakePair(QStringLiteral("/usr/share/applications/claude.desktop"), copy));
    }

    void copyPutsThePromptOnTheClipboard()
    {
        auto section = makeSection();
        QVERIFY(!section->copiedExample());
        QCOMPARE(section->copySymbol(), QStringLiteral("doc.on.doc"));
        section->copyExample();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 ClaudeBridgeSettingsSectionModel::ExamplePrompt);
        // Pins the prompt's length in UTF-8 bytes; whoever edits the text has to change this
        // number as well.
        QCOMPARE(ClaudeBridgeSettingsSectionModel::ExamplePrompt.toUtf8().size(), 322);
        QVERIFY(section->copiedExample());
        QCOMPARE(section->copySymbol(), QStringLiteral("checkmark"));
        QVERIFY(QFile::exists(u":/icons/checkmark.svg"_qs));
        QVERIFY(QFile::exists(u":/icons/doc.on.doc.svg"_qs));
        QCOMPARE(section->copyTooltip(), QStringLiteral("Copied"));

        // a second press a second later: the check mark still goes 2 s after the first
        m_clock->advance(1s);
        section->copyExample();
        // 1000 + 999 = 1999 ms after the first press, so the mark still stands. One more
        // millisecond ends it, though the second press is only 1000 ms old: pressing again does
        // not restart the time.
        m_clock->advance(999ms);
        QVERIFY(section->copiedExample());
        m_clock->advance(1ms);
        QVERIFY(!section->copiedExample());
        QCOMPARE(section->copyTooltip(), QStringLiteral("Copy"));
    }
};

// The clipboard needs a QGuiApplication, which QTEST_GUILESS_MAIN would not create.
QTEST_MAIN(TestClaudeBridgeSettingsSection)
#include "tst_claudebridgesettingssection.moc"
