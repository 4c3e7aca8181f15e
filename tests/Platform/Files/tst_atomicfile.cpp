/*
 * Puts AtomicFile through real files in temporary folders: replacing a file whole, the modes of
 * what a write creates, symbolic links, a writer killed halfway, failures, and moving a damaged
 * file aside. Results are checked from two sides, through AtomicFile::read and through what the
 * file system itself says of modes, names and links. The umask set by one test stays for the
 * process, so the tests that run after it inherit it. The kill test forks, because the limit that
 * stops the writer must not touch the test process.
 */
#include "Platform/Files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Gives -1 when stat fails, which no mode can equal, so a missing file fails a comparison instead
// of passing by chance. stat follows symbolic links: asked about a link, this reports the mode of
// the file it points to.
int modeOf(const QString &path)
{
    // The word struct is needed, since stat is also the name of the function called below. The
    // empty braces zero the structure.
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // The mask drops the file type bits: a regular file with st_mode 0100600 comes out as 0600.
    return int(st.st_mode & 0777);
}
} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writeReplacesWholeFileAndCreatesFolders()
    {
        QTemporaryDir dir;
        // Neither a nor a/b exists yet, so the first write has to create two levels of folders.
        const QString path = dir.filePath(QStringLiteral("a/b/store.json"));
        QVERIFY(AtomicFile::write(path, "first"));
        QVERIFY(AtomicFile::write(path, "second"));
        const auto read = AtomicFile::read(path);
        QCOMPARE(read.status, AtomicFile::ReadStatus::Ok);
        QCOMPARE(read.bytes, QByteArray("second"));
        // no temporary files left behind
        QCOMPARE(
            QDir(dir.filePath(QStringLiteral("a/b"))).entryList(QDir::Files | QDir::Hidden).size(),
            1);
    }

    void filesAreOwnerOnlyUnlessShared()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("data/Brimlet"));
        const QString path = folder + QStringLiteral("/history.json");
        ::umask(022);
        // With umask 022 an ordinary new file (0666) ends up 0644 and an ordinary new folder
        // (0777) ends up 0755. The 0600 and 0700 expected here therefore cannot come from the
        // umask; the write has to ask for them.
        QVERIFY(AtomicFile::write(path, "[]"));
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(modeOf(folder), 0700); // every folder the write made
        QCOMPARE(modeOf(dir.filePath(QStringLiteral("data"))), 0700);

        // a shared file gets the usual mode and keeps its own; an existing folder is left alone
        const QString shared = dir.filePath(QStringLiteral("shared/report.txt"));
        // Made by Qt and not by the write, so it gets the usual 0755, which the last check of this
        // test expects to find unchanged.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("shared"))));
        QVERIFY(AtomicFile::write(shared, "x", AtomicFile::Privacy::Shared));
        QCOMPARE(modeOf(shared), 0644);
        // 0640 is neither the default for a shared file (0644) nor the private mode (0600), so
        // finding it after the next write shows that the old mode was carried over to the
        // replacement.
        QVERIFY(QFile::setPermissions(
            shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        QVERIFY(AtomicFile::write(shared, "y", AtomicFile::Privacy::Shared));
        QCOMPARE(modeOf(shared), 0640);
        // replacing a world-readable file privately tightens it
        QVERIFY(AtomicFile::write(shared, "z"));
        // The write above names no privacy, and the default is the private one, so the 0640 of the
        // old file is not kept this time.
        QCOMPARE(modeOf(shared), 0600);
        QCOMPARE(modeOf(dir.filePath(QStringLiteral("shared"))), 0755);
    }

    // A file the user keeps as a link (settings, history) may be written through; a cache
    // entry or a file named by outside input is written at its own path, so the file a link
    // there points to (another file of the user's, a device) is never touched.
    void linksAreWrittenThroughOnlyWhenAsked_data()
    {
        // The dangling case is tried only with Replace. There the target's folder does not exist
        // either, so a write that followed the link would leave a trace.
        QTest::addColumn<AtomicFile::Links>("links");
        QTest::addColumn<bool>("dangling");
        QTest::newRow("written through") << AtomicFile::Links::WriteThrough << false;
        QTest::newRow("replaced") << AtomicFile::Links::Replace << false;
        QTest::newRow("dangling, replaced") << AtomicFile::Links::Replace << true;
    }

    void linksAreWrittenThroughOnlyWhenAsked()
    {
        QFETCH(AtomicFile::Links, links);
        QFETCH(bool, dangling);
        QTemporaryDir dir;
        const QString outside = dir.filePath(QStringLiteral("elsewhere/real.json"));
        const QString link = dir.filePath(QStringLiteral("cache/entry.json"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("cache"))));
        // When dangling, elsewhere is not created at all; the checks at the end rely on that to
        // notice a write that went to the link's target.
        if (!dangling)
            QVERIFY(AtomicFile::write(outside, "old", AtomicFile::Privacy::Shared));
        // QFile::link takes the target first and the name of the new link second.
        QVERIFY(QFile::link(outside, link));

        QVERIFY(AtomicFile::write(link, "new", AtomicFile::Privacy::Private, links));
        // This holds in both modes, since reading a link reads its target. What tells them apart
        // is whether the link is still there and what the outside file holds.
        QCOMPARE(AtomicFile::read(link).bytes, QByteArray("new"));
        if (links == AtomicFile::Links::WriteThrough) {
            QVERIFY(QFileInfo(link).isSymLink());
            QCOMPARE(AtomicFile::read(outside).bytes, QByteArray("new"));
            return;
        }
        // Has to be settled before the mode is compared: modeOf follows links, so on a remaining
        // link it would report the outside file.
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(modeOf(link), 0600);
        if (dangling) {
            QVERIFY(!QFileInfo::exists(outside));
            QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere"))));
        } else {
            // Content and mode are both checked, because a write through the link could have
            // changed either one.
            QCOMPARE(AtomicFile::read(outside).bytes, QByteArray("old"));
            QCOMPARE(modeOf(outside), 0644);
        }
    }

    // The child may write 1024 bytes to a file but is given 65536, so the kernel stops it with
    // SIGXFSZ partway through the temporary file, before that could replace store.json. The parent
    // then examines what a crash leaves behind and runs the clean-up on it.
    void aKilledWriteLeavesTheOldFileAndATemporaryThatStartUpRemoves()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Agent"));
        const QString path = folder + QStringLiteral("/store.json");
        QVERIFY(AtomicFile::write(path, "old"));

        // A child process killed in the middle of writing the file (by the file-size limit).
        const pid_t child = ::fork();
        if (child == 0) {
            // SIGXFSZ dumps core by default; a limit of 0 keeps a core file out of the folders
            // being counted.
            rlimit noCore {0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            rlimit small {1024, 1024};
            ::setrlimit(RLIMIT_FSIZE, &small);
            // Should not return. If it does, _exit ends the child without running the parent's
            // exit handlers a second time, and the parent sees a normal exit and fails at
            // WIFSIGNALED.
            AtomicFile::write(path, QByteArray(64 * 1024, 'x'));
            ::_exit(0);
        }
        // fork returns -1 on failure, and waitpid given -1 would wait for any child at all.
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGXFSZ);

        QCOMPARE(AtomicFile::read(path).bytes, QByteArray("old"));
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        // The old file and the temporary one. QDir::Hidden is needed to list names that begin with
        // a dot.
        QCOMPARE(left.size(), 2);
        const QString temporary
            = left.first() == QStringLiteral("store.json") ? left.last() : left.first();
        QVERIFY2(AtomicFile::isInterruptedWriteName(temporary), qPrintable(temporary));
        QCOMPARE(modeOf(folder + QLatin1Char('/') + temporary), 0600);

        // Start-up removes it and nothing else, in every folder below the one it is given.
        QVERIFY(AtomicFile::write(dir.filePath(QStringLiteral(".history.json.partial-Ab12Cd")),
                                  "stale"));
        // Near misses of the temporary name, one flaw in each: no leading dot, five characters at
        // the end instead of six, more text after the six, and no file name before the partial
        // mark.
        const QStringList kept {
            QStringLiteral("notes.json.partial-Ab12Cd"), QStringLiteral(".notes.partial-Ab12C"),
            QStringLiteral(".notes.partial-Ab12Cd.json"), QStringLiteral(".partial-Ab12Cd")};
        for (const QString &name : kept)
            QVERIFY(AtomicFile::write(dir.filePath(name), "keep"));
        // Two: the child's leftover inside Agent and the stale file in the top folder, so the scan
        // must go down into subfolders.
        QCOMPARE(AtomicFile::removeInterruptedWrites(dir.path()), 2);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"store.json"}));
        for (const QString &name : kept)
            QVERIFY2(QFileInfo::exists(dir.filePath(name)), qPrintable(name));
    }

    void writeFailureIsReported()
    {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("file"));
        QVERIFY(AtomicFile::write(blocker, "x"));
        // A regular file stands where the folder would have to be. This fails for root too, which
        // a folder without write permission would not.
        const auto result = AtomicFile::write(blocker + QStringLiteral("/child.json"), "y");
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
    }

    void readStatuses()
    {
        QTemporaryDir dir;
        QCOMPARE(AtomicFile::read(dir.filePath(QStringLiteral("none"))).status,
                 AtomicFile::ReadStatus::Missing);
        // A folder exists but has no bytes to read, so it counts as unreadable and not as missing.
        QCOMPARE(AtomicFile::read(dir.path()).status, AtomicFile::ReadStatus::Unreadable);
        const QString big = dir.filePath(QStringLiteral("big"));
        QVERIFY(AtomicFile::write(big, QByteArray(100, 'x')));
        // The limit is inclusive: 100 bytes are refused at 99 and read whole at 100, never cut
        // short.
        QCOMPARE(AtomicFile::read(big, 99).status, AtomicFile::ReadStatus::Unreadable);
        QCOMPARE(AtomicFile::read(big, 100).bytes, QByteArray(100, 'x'));
        // a file whose size the system reports as 0 is read to its end all the same
        const auto status = AtomicFile::read(QStringLiteral("/proc/self/status"));
        QCOMPARE(status.status, AtomicFile::ReadStatus::Ok);
        QVERIFY(status.bytes.contains("VmRSS"));
    }

    void moveAsideKeepsEveryCopy()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.json"));
        // Single-digit hour, minute and second show the zero padding: 8:05:09 becomes 080509 in
        // the name.
        const QDateTime when(QDate(2026, 12, 14), QTime(8, 5, 9));
        QVERIFY(AtomicFile::write(path, "broken 1"));
        const auto first = AtomicFile::moveAside(path, when);
        QCOMPARE(first.value(), path + QStringLiteral(".unreadable-20261214-080509"));
        QVERIFY(!QFile::exists(path));
        QVERIFY(AtomicFile::write(path, "broken 2"));
        // Same path and same second as before, so the time alone would give the same name. The
        // second copy must get another one, or it would replace the first.
        const auto second = AtomicFile::moveAside(path, when);
        QVERIFY(second && *second != *first);
        QCOMPARE(AtomicFile::read(*first).bytes, QByteArray("broken 1"));
        QCOMPARE(AtomicFile::read(*second).bytes, QByteArray("broken 2"));
        QVERIFY(!AtomicFile::moveAside(dir.filePath(QStringLiteral("missing")), when));
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
