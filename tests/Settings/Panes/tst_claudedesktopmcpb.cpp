/*
 * Tests how the extension package is found, copied and opened, with one temporary folder standing
 * in for the install prefix, the data folders, the checkout and the destination. locations() only
 * names these paths; a case writes a file wherever it wants a candidate to exist. The cases climb
 * from the candidate order through the first match and the fresh copy to the opening, where a fake
 * launcher records what it was handed. One case leaves the temporary folder aside and looks at
 * what the build itself put in place.
 */
#include "Settings/Panes/ClaudeDesktopMCPB.h"

#include "FakeApplicationLauncher.h"
#include "UnwritableFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Makes the parent folders too, so a case can put a file at any candidate path in one call. A
// failing QVERIFY leaves this helper only, and the case runs on, already marked as failed.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file that cannot be opened reads like an empty one, so the cases compare against content that
// is not empty.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The extension package: found where the program is installed before the checkout's
// fall-backs (which only a development build has), copied afresh into the data folder, and
// opened with Claude Desktop or the desktop's opener, reporting what really happened.
class TestClaudeDesktopMCPB : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    // Without development the source root stays unset, as in an installed program, and the three
    // checkout candidates drop out.
    ClaudeDesktopMCPB::Locations locations(bool development = true) const
    {
        ClaudeDesktopMCPB::Locations l;
        l.programFolder = path(QStringLiteral("prefix/bin"));
        l.dataFolders = {path(QStringLiteral("xdg1")), path(QStringLiteral("xdg2"))};
        if (development)
            l.sourceRoot = path(QStringLiteral("checkout"));
        l.destinationFolder = path(QStringLiteral("data"));
        return l;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // Only the destination exists from the start; the other folders appear when a case writes
        // into them, so lookups begin with nothing to find.
        QDir().mkpath(path(QStringLiteral("data")));
    }

    void candidatesInOrder()
    {
        // The program folder prefix/bin leads to prefix/share/brimlet, each data folder then adds
        // one path in list order, and the source root adds the last three.
        const QStringList expected {
            path(QStringLiteral("prefix/share/brimlet/brimlet-mcp.mcpb")),
            path(QStringLiteral("xdg1/brimlet/brimlet-mcp.mcpb")),
            path(QStringLiteral("xdg2/brimlet/brimlet-mcp.mcpb")),
            path(QStringLiteral("checkout/resources/brimlet-mcp.mcpb")),
            path(QStringLiteral("checkout/claude-desktop/dist/brimlet-mcp.mcpb")),
            path(QStringLiteral("checkout/claude-desktop/brimlet-mcp.mcpb")),
        };
        QCOMPARE(ClaudeDesktopMCPB::candidates(locations()), expected);
        // an installed program never looks into a checkout
        QCOMPARE(ClaudeDesktopMCPB::candidates(locations(false)), expected.mid(0, 3));
    }

    void firstFoundWins()
    {
        QCOMPARE(ClaudeDesktopMCPB::bundledOrRepoPath(locations()), std::nullopt);

        // only the extension's own folder has one (no dist build): found after dist was tried
        write(path(QStringLiteral("checkout/claude-desktop/brimlet-mcp.mcpb")), "repo");
        QCOMPARE(ClaudeDesktopMCPB::bundledOrRepoPath(locations()),
                 path(QStringLiteral("checkout/claude-desktop/brimlet-mcp.mcpb")));
        QCOMPARE(ClaudeDesktopMCPB::bundledOrRepoPath(locations(false)), std::nullopt);

        // the installed package comes before the checkout's
        write(path(QStringLiteral("xdg2/brimlet/brimlet-mcp.mcpb")), "installed");
        QCOMPARE(ClaudeDesktopMCPB::bundledOrRepoPath(locations()),
                 path(QStringLiteral("xdg2/brimlet/brimlet-mcp.mcpb")));

        // a folder of that name is no package
        QDir().mkpath(path(QStringLiteral("prefix/share/brimlet/brimlet-mcp.mcpb")));
        // The prefix path ranks above xdg2, so a test for mere existence would return the folder
        // here.
        QCOMPARE(ClaudeDesktopMCPB::bundledOrRepoPath(locations()),
                 path(QStringLiteral("xdg2/brimlet/brimlet-mcp.mcpb")));
    }

    void everyPressCopiesAfresh()
    {
        write(path(QStringLiteral("prefix/share/brimlet/brimlet-mcp.mcpb")), "new package");
        const QString copy = path(QStringLiteral("data/brimlet-mcp.mcpb"));
        // The old copy matters: QFile::copy() does not overwrite an existing file, so a plain copy
        // would leave the older package in place.
        write(copy, "an older package");
        QCOMPARE(ClaudeDesktopMCPB::installablePath(locations()), copy);
        QCOMPARE(read(copy), QByteArray("new package"));
        // The mask keeps just the read bits of group and others: 0644 would leave both set, 0600
        // leaves none.
        QCOMPARE(QFileInfo(copy).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());

        // a link left at the destination is replaced, never written through
        const QString elsewhere = path(QStringLiteral("elsewhere.txt"));
        write(elsewhere, "not ours");
        // QFile::link() fails when the name is taken, so the copy from the first half has to go.
        QFile::remove(copy);
        QVERIFY(QFile::link(elsewhere, copy));
        QCOMPARE(ClaudeDesktopMCPB::installablePath(locations()), copy);
        QVERIFY(!QFileInfo(copy).isSymLink());
        QCOMPARE(read(elsewhere), QByteArray("not ours"));
    }

    void unwritableDataFolderOpensThePackageWhereItIs()
    {
        const QString package = path(QStringLiteral("prefix/share/brimlet/brimlet-mcp.mcpb"));
        write(package, "package");
        // Held until the case ends, so the opening further down also meets a data folder it cannot
        // write to.
        UnwritableFolder readOnly(path(QStringLiteral("data")));
        QCOMPARE(ClaudeDesktopMCPB::installablePath(locations()), package);

        FakeApplicationLauncher launcher;
        // installed maps the name that is looked up to the application that opened reports. No
        // desktop id is entered here, so the program's own name has to be tried as well.
        launcher.installed.insert(ClaudeDesktopMCPB::ClaudeDesktopProgram,
                                  ClaudeDesktopMCPB::ClaudeDesktopProgram);
        // openInClaudeDesktop() is a coroutine; waitFor() runs the event loop until its result is
        // there.
        QVERIFY(QCoro::waitFor(ClaudeDesktopMCPB::openInClaudeDesktop(locations(), launcher)));
        QCOMPARE(launcher.opened.constFirst(),
                 qMakePair(ClaudeDesktopMCPB::ClaudeDesktopProgram, package));
    }

    void opensWithClaudeDesktopOrTheDesktopsOpener_data()
    {
        QTest::addColumn<int>("installedAs"); // index into the ids, -1 none
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("expected");
        QTest::newRow("first id") << 0 << true << true;
        QTest::newRow("third id") << 2 << true << true;
        QTest::newRow("installed but does not start") << 1 << false << false;
        QTest::newRow("absent, the opener takes it") << -1 << true << true;
        QTest::newRow("absent, nothing takes it") << -1 << false << false;
    }

    void opensWithClaudeDesktopOrTheDesktopsOpener()
    {
        QFETCH(int, installedAs);
        QFETCH(bool, opens);
        QFETCH(bool, expected);
        write(path(QStringLiteral("prefix/share/brimlet/brimlet-mcp.mcpb")), "package");
        FakeApplicationLauncher launcher;
        QString application = QStringLiteral("default");
        // Index 2 enters the third id as /apps/claude-2.desktop and expects that path to be
        // opened; -1 enters nothing, so "default" remains.
        if (installedAs >= 0) {
            application = QStringLiteral("/apps/claude-%1.desktop").arg(installedAs);
            launcher.installed.insert(ClaudeDesktopMCPB::ClaudeDesktopIds.at(installedAs),
                                      application);
        }
        // Both ways of opening succeed or fail together, so the result does not tell which was
        // taken; the recorded application does.
        launcher.openWithSucceeds = opens;
        launcher.defaultOpenerSucceeds = opens;
        QCOMPARE(QCoro::waitFor(ClaudeDesktopMCPB::openInClaudeDesktop(locations(), launcher)),
                 expected);
        // Exactly one attempt: when Claude Desktop is installed but does not start, the desktop's
        // opener is not tried after it.
        QCOMPARE(launcher.opened.size(), 1);
        QCOMPARE(launcher.opened.constFirst(),
                 qMakePair(application, path(QStringLiteral("data/brimlet-mcp.mcpb"))));
    }

    void theBuildPutsThePackageWhereTheProgramLooks()
    {
        // Called without locations, so it searches from the real program folder and depends on the
        // build having put the package there. The ending checked next rules out the checkout,
        // whose candidates lie in resources, dist or claude-desktop.
        const std::optional<QString> found = ClaudeDesktopMCPB::bundledOrRepoPath();
        QVERIFY(found);
        QVERIFY2(found->endsWith(u"/share/brimlet/brimlet-mcp.mcpb"), qPrintable(*found));
        QVERIFY(read(*found).startsWith("PK\x03\x04")); // a zip archive
    }

    void noPackageOpensNothing()
    {
        FakeApplicationLauncher launcher;
        QVERIFY(!QCoro::waitFor(ClaudeDesktopMCPB::openInClaudeDesktop(locations(), launcher)));
        // The fake records failed attempts as well, so an empty list means that not even the
        // desktop's opener was asked.
        QVERIFY(launcher.opened.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestClaudeDesktopMCPB)
#include "tst_claudedesktopmcpb.moc"
