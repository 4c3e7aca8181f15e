#include "FakeSecretStore.h"
#include "Storage/KeychainStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

const QString Account = KeychainStore::AnthropicAccount;

int modeOf(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

} // namespace

class TestKeychainStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    FakeSecretStore m_keyring;
    std::unique_ptr<KeychainStore> m_store;

    QString folder() const { return m_dir->filePath(QStringLiteral("Brimlet")); }
    QString keyFile() const { return folder() + QStringLiteral("/.anthropic.key"); }

    std::optional<QString> get(KeychainStore &store) { return QCoro::waitFor(store.get(Account)); }
    KeychainStore::SaveOutcome set(const QString &value)
    {
        return QCoro::waitFor(m_store->set(value, Account));
    }
    // A store as the next start of the program sees it: nothing cached.
    std::unique_ptr<KeychainStore> restarted()
    {
        return std::make_unique<KeychainStore>(&m_keyring, folder());
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_keyring = FakeSecretStore();
        m_store = restarted();
    }

    void keysAreTrimmedAndCached()
    {
        QSignalSpy changed(m_store.get(), &KeychainStore::changed);
        QCOMPARE(set(QStringLiteral("  sk-ant-123 \n")), KeychainStore::SaveOutcome::Keyring);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_keyring.secret(KeychainStore::Service, Account), QByteArray("sk-ant-123"));
        QCOMPARE(get(*m_store), QStringLiteral("sk-ant-123"));
        QCOMPARE(m_keyring.reads, 0);

        auto fresh = restarted();
        QCOMPARE(QCoro::waitFor(fresh->apiKey()), QStringLiteral("sk-ant-123"));
        QCOMPARE(get(*fresh), QStringLiteral("sk-ant-123"));
        QCOMPARE(m_keyring.reads, 1);
    }

    void blankSaveRemovesTheKeyEverywhere()
    {
        m_keyring.put(KeychainStore::LegacyService, Account, "old");
        m_keyring.setWritesFail(true);
        QCOMPARE(set(QStringLiteral("sk-1")), KeychainStore::SaveOutcome::PrivateFile);
        m_keyring.setWritesFail(false);
        m_keyring.put(KeychainStore::Service, Account, "sk-1");

        QCOMPARE(set(QStringLiteral(" \n ")), KeychainStore::SaveOutcome::Removed);
        QVERIFY(!m_keyring.contains(KeychainStore::Service, Account));
        QVERIFY(!m_keyring.contains(KeychainStore::LegacyService, Account));
        QVERIFY(!QFile::exists(keyFile()));
        QCOMPARE(get(*m_store), std::nullopt);
    }

    void withoutAKeyringTheKeyGoesToAPrivateFile()
    {
        m_keyring.setUnavailable(true);
        QCOMPARE(set(QStringLiteral("sk-file\n")), KeychainStore::SaveOutcome::PrivateFile);
        QVERIFY(m_store->isInPrivateFile(Account));

        QFile file(keyFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("sk-file"));
        QCOMPARE(modeOf(keyFile()), 0600);
        QCOMPARE(modeOf(folder()), 0700);

        // After a restart the key comes from the file; a keyring that did not answer is not asked
        // for the old service's item as well.
        auto fresh = restarted();
        QCOMPARE(get(*fresh), QStringLiteral("sk-file"));
        QCOMPARE(m_keyring.reads, 1);

        // Once the keyring works again, the next save moves the key there.
        m_keyring.setUnavailable(false);
        QCOMPARE(QCoro::waitFor(fresh->set(QStringLiteral("sk-new"), Account)),
                 KeychainStore::SaveOutcome::Keyring);
        QVERIFY(!QFile::exists(keyFile()));
        QVERIFY(!fresh->isInPrivateFile(Account));
    }

    void keyOfTheOldServiceIsMovedOver()
    {
        m_keyring.put(KeychainStore::LegacyService, Account, " sk-legacy ");
        QCOMPARE(get(*m_store), QStringLiteral("sk-legacy"));
        QCOMPARE(m_keyring.secret(KeychainStore::Service, Account), QByteArray("sk-legacy"));
    }

    void unusableItemsAreSkipped_data()
    {
        QTest::addColumn<QByteArray>("current");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("blank") << QByteArray(" \n");
        QTest::newRow("not UTF-8") << QByteArray("\xff\xfe");
        QTest::newRow("line break inside") << QByteArray("sk-ant-1\nX-Injected: 1");
    }

    void unusableItemsAreSkipped()
    {
        QFETCH(QByteArray, current);
        m_keyring.put(KeychainStore::Service, Account, current);
        m_keyring.put(KeychainStore::LegacyService, Account, "sk-legacy");
        QCOMPARE(get(*m_store), QStringLiteral("sk-legacy"));
    }

    void keysWithControlCharactersAreRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("two-line paste") << QStringLiteral(" sk-ant-1\nsk-ant-2 ");
        QTest::newRow("carriage return") << QStringLiteral("sk-ant-1\rX-Injected: 1");
        QTest::newRow("tab") << QStringLiteral("sk-ant\t1");
        QTest::newRow("line separator") << QStringLiteral("sk-ant\u20281");
    }

    void keysWithControlCharactersAreRefused()
    {
        QFETCH(QString, typed);
        QCOMPARE(set(QStringLiteral("sk-old")), KeychainStore::SaveOutcome::Keyring);
        m_keyring.setUnavailable(true); // nor does a refused key fall back to the file
        QSignalSpy changed(m_store.get(), &KeychainStore::changed);

        QCOMPARE(set(typed), KeychainStore::SaveOutcome::Refused);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(get(*m_store), QStringLiteral("sk-old"));
        QVERIFY(!QFile::exists(keyFile()));
        m_keyring.setUnavailable(false);
        QCOMPARE(get(*restarted()), QStringLiteral("sk-old"));
    }

    void keyFilesAreCheckedWhenRead_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode");
        QTest::addColumn<std::optional<QString>>("key");
        QTest::newRow("readable by others: tightened, used")
            << QByteArray("sk-file\n") << 0644 << std::optional<QString>(QStringLiteral("sk-file"));
        QTest::newRow("line break inside: ignored")
            << QByteArray("sk-file\r\nX-Injected: 1") << 0600 << std::optional<QString>();
    }

    void keyFilesAreCheckedWhenRead()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QFETCH(std::optional<QString>, key);
        m_keyring.setUnavailable(true);
        QVERIFY(QDir().mkpath(folder()));
        QFile file(keyFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QVERIFY(::chmod(QFile::encodeName(keyFile()).constData(), mode_t(mode)) == 0);

        QCOMPARE(get(*m_store), key);
        QCOMPARE(modeOf(keyFile()), 0600);
    }

    // A key file that cannot be a key reads as no key, and the log says why.
    void unusableKeyFilesAreLogged_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: a folder in its place
        QTest::addColumn<QString>("logged");
        QTest::newRow("garbage bytes") << QByteArray("\xff\xfe\x80sk") << u"not UTF-8"_qs;
        QTest::newRow("over 64 KiB") << QByteArray(64 * 1024 + 1, 'k') << u"too large"_qs;
        QTest::newRow("a folder") << QByteArray() << u"not a regular file"_qs;
    }

    void unusableKeyFilesAreLogged()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, logged);
        m_keyring.setUnavailable(true);
        QVERIFY(QDir().mkpath(folder()));
        if (content.isEmpty()) {
            QVERIFY(QDir().mkpath(keyFile()));
        } else {
            QFile file(keyFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(logged));
        QCOMPARE(get(*m_store), std::nullopt);
    }

    void nothingStoredAnywhere()
    {
        QCOMPARE(get(*m_store), std::nullopt);
        QCOMPARE(QCoro::waitFor(m_store->apiKey()), std::nullopt);
    }

    void keyLivesInMemoryWhenNothingTakesIt()
    {
        m_keyring.setUnavailable(true);
        QVERIFY(QDir().mkpath(m_dir->path()));
        QFile blocker(folder()); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCOMPARE(set(QStringLiteral("sk-mem")), KeychainStore::SaveOutcome::MemoryOnly);
        QCOMPARE(get(*m_store), QStringLiteral("sk-mem"));
        QCOMPARE(get(*restarted()), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestKeychainStore)
#include "tst_keychainstore.moc"
