/*
 * Puts AtomicFile through its paces on real files: writes that replace, permission bits, reported
 * failures, read statuses and moving a bad file aside. Each case works in its own QTemporaryDir,
 * so no files carry over from one to the next. AtomicFile's own write and read serve for both
 * set-up and checking, while modes and leftover names are looked up in the file system directly.
 */
#include "Platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// The mask drops the file type bits, so files and folders both compare as plain octal modes. A
// failed stat gives -1, which equals no mode, so the comparison in the case fails.
int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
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
        const QString path = dir.filePath(QStringLiteral("a/b/store.json"));
        QVERIFY(AtomicFile::write(path, "first"));
        QVERIFY(AtomicFile::write(path, "second"));
        const auto read = AtomicFile::read(path);
        QCOMPARE(read.status, AtomicFile::ReadStatus::Ok);
        QCOMPARE(read.bytes, QByteArray("second"));
        // no temporary files left behind
        QCOMPARE(QDir(dir.filePath(QStringLiteral("a/b"))).entryList(QDir::Files).size(), 1);
    }

    void privateFilesAreOwnerOnly()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("secrets"));
        const QString path = folder + QStringLiteral("/.anthropic.key");
        ::umask(022);
        // Under umask 022 an ordinary new file ends at 0666 & ~022 = 0644, as the loose file below
        // shows. So 0600 has to come from Privacy::Private, and 0700 shows that the folder made on
        // the way is closed too.
        QVERIFY(AtomicFile::write(path, "sk-test", AtomicFile::Privacy::Private));
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(modeOf(folder), 0700);
        // replacing an existing world-readable file tightens it as well
        const QString loose = dir.filePath(QStringLiteral("loose.json"));
        QVERIFY(AtomicFile::write(loose, "x"));
        QCOMPARE(modeOf(loose), 0644);
        QVERIFY(AtomicFile::write(loose, "y", AtomicFile::Privacy::Private));
        QCOMPARE(modeOf(loose), 0600);
    }

    void writeFailureIsReported()
    {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("file"));
        QVERIFY(AtomicFile::write(blocker, "x"));
        // The parent of this path is a regular file, so no folder can be made there. Unlike a
        // permission set-up, this fails for root as well.
        const auto result = AtomicFile::write(blocker + QStringLiteral("/child.json"), "y");
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
    }

    void readStatuses()
    {
        QTemporaryDir dir;
        QCOMPARE(AtomicFile::read(dir.filePath(QStringLiteral("none"))).status,
                 AtomicFile::ReadStatus::Missing);
        QCOMPARE(AtomicFile::read(dir.path()).status, AtomicFile::ReadStatus::Unreadable);
        const QString big = dir.filePath(QStringLiteral("big"));
        QVERIFY(AtomicFile::write(big, QByteArray(100, 'x')));
        // The second argument is an inclusive size limit: the 100 bytes are refused at 99 and read
        // at 100.
        QCOMPARE(AtomicFile::read(big, 99).status, AtomicFile::ReadStatus::Unreadable);
        QCOMPARE(AtomicFile::read(big, 100).status, AtomicFile::ReadStatus::Ok);
    }

    void moveAsideKeepsEveryCopy()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.json"));
        const QDateTime when(QDate(2026, 12, 14), QTime(8, 5, 9));
        QVERIFY(AtomicFile::write(path, "broken 1"));
        const auto first = AtomicFile::moveAside(path, when);
        QCOMPARE(first.value(), path + QStringLiteral(".unreadable-20261214-080509"));
        QVERIFY(!QFile::exists(path));
        QVERIFY(AtomicFile::write(path, "broken 2"));
        // Same path and same second, so the plain stamped name is already taken; the call has to
        // find another name instead of overwriting the first copy.
        const auto second = AtomicFile::moveAside(path, when);
        QVERIFY(second && *second != *first);
        QCOMPARE(AtomicFile::read(*first).bytes, QByteArray("broken 1"));
        QCOMPARE(AtomicFile::read(*second).bytes, QByteArray("broken 2"));
        QVERIFY(!AtomicFile::moveAside(dir.filePath(QStringLiteral("missing")), when));
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
