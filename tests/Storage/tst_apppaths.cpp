#include "Platform/Files/AtomicFile.h"
#include "Storage/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestAppPaths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        AppPaths::setBaseDirectoriesForTesting(data(), cache());
    }
    void cleanup() { AppPaths::setBaseDirectoriesForTesting({}, {}); }

    void foldersAreCreatedWhereExpected()
    {
        QCOMPARE(AppPaths::applicationSupportDirectory(), data() + QStringLiteral("/Brimlet"));
        QCOMPARE(AppPaths::agentDirectory(), data() + QStringLiteral("/Brimlet/Agent"));
        QCOMPARE(AppPaths::miniAppsDirectory(), data() + QStringLiteral("/Brimlet/MiniApps"));
        QCOMPARE(AppPaths::linkPreviewCacheDirectory().value(),
                 cache() + QStringLiteral("/Brimlet/LinkPreviews"));
        const QString responses
            = AppPaths::widgetCacheSubfolder(QStringLiteral("Responses")).value();
        const QString media = AppPaths::widgetCacheSubfolder(QStringLiteral("Media")).value();
        QCOMPARE(QFileInfo(responses).absolutePath(), QFileInfo(media).absolutePath());
        QCOMPARE(AppPaths::widgetCacheSubfolder(QStringLiteral("Media")).value(), media);
        for (const QString &folder :
             {AppPaths::agentDirectory(), AppPaths::miniAppsDirectory(), responses, media})
            QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
        QCOMPARE(AppPaths::historyFile(), data() + QStringLiteral("/Brimlet/history.json"));
    }

    void deletedCacheFolderComesBack()
    {
        const QString previews = AppPaths::linkPreviewCacheDirectory().value();
        QVERIFY(QDir(cache() + QStringLiteral("/Brimlet")).removeRecursively());
        QVERIFY(!QFileInfo::exists(previews));
        QCOMPARE(AppPaths::linkPreviewCacheDirectory().value(), previews);
        QVERIFY(QFileInfo(previews).isDir());
    }

    void olderFolderIsCopiedOnFirstUse()
    {
        QVERIFY(AtomicFile::write(data() + QStringLiteral("/Quorvel/history.json"), "[]"));
        QVERIFY(AtomicFile::write(data() + QStringLiteral("/Quorvel/Agent/store.json"), "{}"));
        AppPaths::applicationSupportDirectory();
        QCOMPARE(AtomicFile::read(data() + QStringLiteral("/Brimlet/history.json")).bytes,
                 QByteArray("[]"));
        QVERIFY(QFileInfo::exists(data() + QStringLiteral("/Brimlet/Agent/store.json")));
        QVERIFY(QFileInfo::exists(data() + QStringLiteral("/Quorvel/history.json")));
        // no staging folder is left behind
        QCOMPARE(QDir(data()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList {QStringLiteral("Brimlet"), QStringLiteral("Quorvel")}));
    }

    void nothingIsCopiedWhenBothExist()
    {
        QVERIFY(AtomicFile::write(data() + QStringLiteral("/Quorvel/history.json"), "[1]"));
        QVERIFY(QDir().mkpath(data() + QStringLiteral("/Brimlet")));
        AppPaths::applicationSupportDirectory();
        QVERIFY(!QFileInfo::exists(data() + QStringLiteral("/Brimlet/history.json")));
    }

    void aPlainFileBlocksButThePathIsStillReturned()
    {
        QVERIFY(AtomicFile::write(data() + QStringLiteral("/Brimlet"), "not a folder"));
        QVERIFY(AtomicFile::write(data() + QStringLiteral("/Quorvel/history.json"), "[]"));
        QCOMPARE(AppPaths::applicationSupportDirectory(), data() + QStringLiteral("/Brimlet"));
        QVERIFY(QFileInfo(data() + QStringLiteral("/Brimlet")).isFile());
    }

    void foldersAreOwnerOnly()
    {
        ::umask(022);
        // a folder made by an older version with the usual mode is tightened
        QVERIFY(QDir().mkpath(data() + QStringLiteral("/Brimlet")));
        QVERIFY(QFile::setPermissions(data() + QStringLiteral("/Brimlet"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther));
        const QStringList folders {AppPaths::applicationSupportDirectory(),
                                   AppPaths::agentDirectory(),
                                   AppPaths::miniAppStorageDirectory(),
                                   AppPaths::linkPreviewCacheDirectory().value(),
                                   cache() + QStringLiteral("/Brimlet"),
                                   cache() + QStringLiteral("/Brimlet/Widgets"),
                                   AppPaths::widgetCacheSubfolder(QStringLiteral("Media")).value()};
        for (const QString &folder : folders)
            QVERIFY2(modeOf(folder) == 0700, qPrintable(folder));
    }

    void interruptedWritesAreRemovedEverywhere()
    {
        const QStringList stale {AppPaths::applicationSupportDirectory()
                                     + QStringLiteral("/.history.json.partial-a1B2c3"),
                                 AppPaths::agentDirectory()
                                     + QStringLiteral("/.store.json.partial-Zz9Yy8"),
                                 AppPaths::linkPreviewCacheDirectory().value()
                                     + QStringLiteral("/.ab12.png.partial-000000")};
        for (const QString &path : stale)
            QVERIFY(AtomicFile::write(path, "half"));
        QVERIFY(AtomicFile::write(AppPaths::historyFile(), "[]"));
        QCOMPARE(AppPaths::removeInterruptedWrites(), 3);
        for (const QString &path : stale)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        QVERIFY(QFileInfo::exists(AppPaths::historyFile()));
    }

private:
    static int modeOf(const QString &path)
    {
        struct stat info = {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777)
                                                                       : -1;
    }
    QString data() const { return m_dir->filePath(QStringLiteral("data")); }
    QString cache() const { return m_dir->filePath(QStringLiteral("cache")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
