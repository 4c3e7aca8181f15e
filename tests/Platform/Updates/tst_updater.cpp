/*
 * Exercises version ordering and the updater's path from feed to installer against a local HTTP
 * server. A release document is signed with a key made for the run, wrapped in a feed and served;
 * the Updater fetches it, checks it, asks a fake driver, downloads the package and hands it to a
 * fake installer. Each test gets its own directory, settings and server, and the feed address
 * reaches the Updater through the shared Defaults. The fakes record what they were told, and the
 * tests read those records afterwards.
 */
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/Defaults.h"
#include "Platform/Files/JsonCoding.h"
#include "Platform/Updates/SemanticVersion.h"
#include "Platform/Updates/Updater.h"
#include "Platform/Updates/UpdaterUserDriver.h"

#include "FixtureHttpServer.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <openssl/evp.h>

namespace {

// A release key made for the test run.
class TestKey
{
public:
    // Generates a new Ed25519 pair for each object. keygen allocates the key because m_key starts
    // out null, and the destructor frees it, so the object is the key's one owner and is used in
    // place or by reference.
    TestKey()
    {
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &m_key);
        EVP_PKEY_CTX_free(context);
    }
    ~TestKey() { EVP_PKEY_free(m_key); }

    // Exports the raw 32-byte form that Updater::Options takes. The length goes in as the buffer's
    // capacity and comes back as the bytes written.
    QByteArray publicKey() const
    {
        QByteArray out(32, '\0');
        size_t length = size_t(out.size());
        EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char *>(out.data()), &length);
        return out;
    }

    // Ed25519 hashes internally, so the digest argument stays null and the message is signed in a
    // single call instead of in updates. The signature has a fixed size of 64 bytes.
    QByteArray sign(const QByteArray &message) const
    {
        QByteArray signature(64, '\0');
        size_t length = size_t(signature.size());
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(message.constData()),
                       size_t(message.size()));
        EVP_MD_CTX_free(context);
        return signature;
    }

private:
    EVP_PKEY *m_key = nullptr;
};

// Base64 carries the document's exact bytes through the JSON wrapper, since the signature covers
// those bytes and re-encoding the JSON could change them. The two arguments are independent, so a
// test can pair a document with a signature that does not fit it.
QByteArray feedBody(const QByteArray &document, const QByteArray &signature)
{
    return JsonCoding::compact(QJsonObject {
        {QStringLiteral("release"), QString::fromLatin1(document.toBase64())},
        {QStringLiteral("signature"), QString::fromLatin1(signature.toBase64())},
    });
}

// Stands in for the user: notes each message with a prefix that tells its kind, keeps the last
// offered release and answers offers from acceptOffer.
class FakeDriver : public UpdaterUserDriver
{
public:
    QStringList shown;
    bool acceptOffer = true;
    std::optional<UpdateRelease> offered;

    void showUpToDate(const QString &version) override
    {
        shown << QStringLiteral("up to date ") + version;
    }
    void showError(const QString &message) override
    {
        shown << QStringLiteral("error: ") + message;
    }
    // Finishes without suspending, so the answer is ready at once; acceptOffer has to be set
    // before the check starts.
    QCoro::Task<bool> offerUpdate(UpdateRelease release, QString) override
    {
        offered = release;
        co_return acceptOffer;
    }
};

// Notes the path it was given and leaves the file alone, so a test can still look for the package
// afterwards. The empty string it returns reports no error.
class FakeInstaller : public PackageInstaller
{
public:
    QStringList installed;
    QString install(const QString &path) override
    {
        installed << path;
        return {};
    }
};

// Spins an event loop until the task is done, which lets network replies arrive while a test reads
// like plain sequential code.
template<typename T> T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace

class TestUpdater : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Defaults> m_defaults;
    std::unique_ptr<FixtureHttpServer> m_server;
    TestKey m_key;
    FakeDriver m_driver;
    FakeInstaller m_installer;
    // Starts like a Debian package, an ar archive whose first member is debian-binary, followed by
    // filler: 24 + 4000 = 4024 bytes. The tests compare sizes and hashes and never unpack it.
    QByteArray m_package = QByteArray("!<arch>\ndebian-binary   ") + QByteArray(4000, 'x');

    // Not created by init(), so a download has to make the directory itself.
    QString downloads() const { return m_dir->filePath(QStringLiteral("downloads")); }

    // Builds an updater at version 1.2.0 for amd64 that trusts m_key alone. The fixture server's
    // addresses count as insecure, hence the permissive default. The driver and installer are
    // passed as plain pointers to members, which outlive an updater held by a test.
    std::unique_ptr<Updater> makeUpdater(bool allowInsecure = true)
    {
        Updater::Options options;
        options.currentVersion = QStringLiteral("1.2.0");
        options.publicKey = m_key.publicKey();
        options.architecture = QStringLiteral("amd64");
        options.downloadDirectory = downloads();
        options.allowInsecureUrls = allowInsecure;
        return std::make_unique<Updater>(options, &m_driver, &m_installer);
    }

    // The hash and size describe the package passed in, not whatever the server later sends, which
    // is how a test can serve a file that disagrees with its signed description. The server must
    // exist by now, since the document includes its address.
    QByteArray releaseDocument(const QString &version, const QByteArray &package,
                               const QString &architecture = QStringLiteral("amd64"))
    {
        const QJsonObject entry {
            {QStringLiteral("architecture"), architecture},
            {QStringLiteral("url"), m_server->url(QStringLiteral("/brimlet.deb")).toString()},
            {QStringLiteral("sha256"),
             QString::fromLatin1(
                 QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex())},
            {QStringLiteral("size"), package.size()},
        };
        return JsonCoding::compact(QJsonObject {
            {QStringLiteral("version"), version},
            {QStringLiteral("notes"), QStringLiteral("Faster answers.")},
            {QStringLiteral("packages"), QJsonArray {entry}},
        });
    }

    // Publishes a correctly signed release together with the package it describes. A test that
    // wants a different download sets the package route again afterwards.
    void serveFeed(const QString &version)
    {
        const QByteArray document = releaseDocument(version, m_package);
        m_server->route(QStringLiteral("/feed"),
                        FixtureResponse::json(feedBody(document, m_key.sign(document))));
        m_server->route(QStringLiteral("/brimlet.deb"),
                        FixtureResponse::text(m_package, "application/vnd.debian.binary-package"));
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so requests,
    // settings and files do not carry over. The feed address must be in the shared Defaults before
    // a test builds its updater.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_defaults = std::make_unique<Defaults>(m_dir->filePath(QStringLiteral("defaults.json")));
        Defaults::setShared(m_defaults.get());
        m_server = std::make_unique<FixtureHttpServer>();
        QVERIFY(m_server->listen());
        m_defaults->setValue(Updater::FeedUrlKey,
                             m_server->url(QStringLiteral("/feed")).toString());
        // Assigning fresh values clears the records while the objects keep their addresses.
        m_driver = FakeDriver();
        m_installer = FakeInstaller();
    }

    // The shared pointer is cleared before the Defaults object behind it is destroyed, so it never
    // dangles. The directory stays until the next init() replaces it or the test object goes.
    void cleanup()
    {
        m_server.reset();
        Defaults::setShared(nullptr);
        m_defaults.reset();
    }

    void versionOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order"); // 2: a does not parse
        QTest::newRow("equal") << "1.2.3"
                               << "1.2.3" << 0;
        // As text "1.10.0" would sort before "1.9.9"; by number 10 is greater than 9.
        QTest::newRow("numeric, not text") << "1.10.0"
                                           << "1.9.9" << 1;
        QTest::newRow("pre-release before release") << "1.0.0-alpha"
                                                    << "1.0.0" << -1;
        QTest::newRow("numeric identifiers first") << "1.0.0-alpha.1"
                                                   << "1.0.0-alpha.beta" << -1;
        // Another case where text order would be wrong: 2 comes before 11 although "11" sorts
        // before "2".
        QTest::newRow("numeric identifiers by value") << "1.0.0-rc.2"
                                                      << "1.0.0-rc.11" << -1;
        QTest::newRow("more identifiers later") << "1.0.0-alpha.1"
                                                << "1.0.0-alpha" << 1;
        QTest::newRow("build metadata ignored") << "1.0.0+deb12"
                                                << "1.0.0" << 0;
        QTest::newRow("two parts") << "1.2"
                                   << "1.2.0" << 2;
        QTest::newRow("leading zero") << "01.2.3"
                                      << "1.2.3" << 2;
        QTest::newRow("prefix") << "v1.2.3"
                                << "1.2.3" << 2;
        QTest::newRow("leading zero in pre-release") << "1.2.3-01"
                                                     << "1.2.3" << 2;
    }

    void versionOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const auto left = SemanticVersion::parse(a);
        // In these rows only a is under test; b is a valid version that fills the column.
        if (order == 2) {
            QVERIFY(!left);
            return;
        }
        QVERIFY(left);
        QCOMPARE(left->compare(*SemanticVersion::parse(b)), order);
        // Swapping the sides must flip the sign, so each row checks both directions.
        QCOMPARE(SemanticVersion::parse(b)->compare(*left), -order);
    }

    void checkFeed_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("version");
        QTest::addColumn<Updater::Error>("error");
        QTest::addColumn<bool>("available");
        QTest::newRow("newer") << "good"
                               << "1.3.0" << Updater::Error::None << true;
        QTest::newRow("equal") << "good"
                               << "1.2.0" << Updater::Error::None << false;
        QTest::newRow("older") << "good"
                               << "1.1.9" << Updater::Error::None << false;
        // A pre-release sorts before its release, so 1.2.0-rc.1 is older than the running 1.2.0
        // and must not be offered.
        QTest::newRow("own pre-release") << "good"
                                         << "1.2.0-rc.1" << Updater::Error::None << false;
        // The high version would be offered if the signature were ignored, so the row cannot pass
        // by the version check alone.
        QTest::newRow("other key") << "otherKey"
                                   << "9.0.0" << Updater::Error::BadSignature << false;
        QTest::newRow("tampered") << "tampered"
                                  << "1.3.0" << Updater::Error::BadSignature << false;
        QTest::newRow("not json") << "notJson"
                                  << "" << Updater::Error::NotJson << false;
        QTest::newRow("server error") << "status500"
                                      << "" << Updater::Error::HttpStatus << false;
        // The document is properly signed and newer, but its only package is for s390x while the
        // updater asks for amd64.
        QTest::newRow("other architecture") << "otherArch"
                                            << "1.3.0" << Updater::Error::NoPackage << false;
        // A good signature does not excuse a malformed version: 2.0 lacks its third part and is an
        // error, not an update.
        QTest::newRow("bad version") << "good"
                                     << "2.0" << Updater::Error::InvalidRelease << false;
    }

    // Builds a good feed first and then spoils one thing according to the variant, so each error
    // has a single cause.
    void checkFeed()
    {
        QFETCH(QString, variant);
        QFETCH(QString, version);
        QFETCH(Updater::Error, error);
        QFETCH(bool, available);

        QByteArray document
            = releaseDocument(version, m_package,
                              variant == QLatin1String("otherArch") ? QStringLiteral("s390x")
                                                                    : QStringLiteral("amd64"));
        // Signed before the tampering below, so the altered document travels with the signature of
        // the original bytes.
        QByteArray signature = m_key.sign(document);
        if (variant == QLatin1String("otherKey"))
            signature = TestKey().sign(document);
        // The version is swapped for one of equal length and the JSON stays well formed, which
        // leaves the signature as the only thing wrong.
        if (variant == QLatin1String("tampered"))
            document.replace("1.3.0", "9.9.9");
        FixtureResponse response = FixtureResponse::json(feedBody(document, signature));
        if (variant == QLatin1String("notJson"))
            response = FixtureResponse::text("<html>maintenance</html>", "text/html");
        if (variant == QLatin1String("status500"))
            response = FixtureResponse::text("oops", "text/plain", 500);
        m_server->route(QStringLiteral("/feed"), response);

        auto updater = makeUpdater();
        const Updater::CheckResult result = await(updater->checkFeed());
        QCOMPARE(result.error, error);
        if (error != Updater::Error::None) {
            QCOMPARE(result.outcome, Updater::CheckResult::Outcome::Failed);
            QVERIFY(!result.message.isEmpty());
            return;
        }
        QCOMPARE(result.outcome,
                 available ? Updater::CheckResult::Outcome::UpdateAvailable
                           : Updater::CheckResult::Outcome::UpToDate);
        // The release is filled in for UpToDate as well, not just when an update is available.
        QCOMPARE(result.release.version, version);
        QCOMPARE(result.release.notes, QStringLiteral("Faster answers."));
    }

    void httpIsRefusedOutsideTests()
    {
        serveFeed(QStringLiteral("1.3.0"));
        auto updater = makeUpdater(/*allowInsecure=*/false);
        QCOMPARE(await(updater->checkFeed()).error, Updater::Error::InsecureUrl);
        // No request at all: the address is refused before anything is sent, though the feed
        // behind it is valid.
        QCOMPARE(m_server->requestCount(), 0);
    }

    void downloadIsAcceptedOnlyWithTheSignedHash_data()
    {
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<Updater::Error>("error");
        QTest::newRow("matching") << m_package << Updater::Error::None;
        QByteArray flipped = m_package;
        // One byte changes and the length stays 4024, so the size check passes and the hash has to
        // catch it.
        flipped[10] = 'X';
        QTest::newRow("hash mismatch") << flipped << Updater::Error::HashMismatch;
        QTest::newRow("longer") << m_package + "extra" << Updater::Error::SizeMismatch;
        QTest::newRow("shorter") << m_package.left(100) << Updater::Error::SizeMismatch;
    }

    void downloadIsAcceptedOnlyWithTheSignedHash()
    {
        QFETCH(QByteArray, served);
        QFETCH(Updater::Error, error);
        serveFeed(QStringLiteral("1.3.0"));
        // Replaces the package route after the feed was signed for m_package, so the signed size
        // and hash no longer fit in the three failing rows.
        m_server->route(QStringLiteral("/brimlet.deb"),
                        FixtureResponse::text(served, "application/octet-stream"));
        auto updater = makeUpdater();
        const Updater::CheckResult check = await(updater->checkFeed());
        const Updater::DownloadResult download = await(updater->download(check.release));
        QCOMPARE(download.error, error);
        // Hidden files are listed too, so a leftover temporary file with a leading dot would also
        // be noticed.
        const QStringList left = QDir(downloads()).entryList(QDir::Files | QDir::Hidden);
        if (error != Updater::Error::None) {
            QVERIFY(download.path.isEmpty());
            QVERIFY2(left.isEmpty(), qPrintable(left.join(u' '))); // nothing unverified stays
            return;
        }
        // The local name is made from the signed version and architecture, not from the last part
        // of the download address.
        QCOMPARE(download.path, downloads() + QStringLiteral("/brimlet_1.3.0_amd64.deb"));
        QFile file(download.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_package);
    }

    // Puts a symbolic link where the package will be stored. Opening that path for writing would
    // follow the link and overwrite outside.txt, so the download has to replace the link itself:
    // afterwards the path is a regular file with the package and the outside file still reads
    // "keep".
    void aLinkWhereThePackageGoesIsReplacedNotWrittenThrough()
    {
        serveFeed(QStringLiteral("1.3.0"));
        const QString outside = m_dir->filePath(QStringLiteral("outside.txt"));
        QVERIFY(AtomicFile::write(outside, "keep"));
        // The link needs its directory before the updater has had a chance to make one.
        QVERIFY(QDir().mkpath(downloads()));
        const QString path = downloads() + QStringLiteral("/brimlet_1.3.0_amd64.deb");
        QVERIFY(QFile::link(outside, path));
        auto updater = makeUpdater();
        const Updater::CheckResult check = await(updater->checkFeed());
        QCOMPARE(await(updater->download(check.release)).error, Updater::Error::None);
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(AtomicFile::read(path).bytes, m_package);
        QCOMPARE(AtomicFile::read(outside).bytes, QByteArray("keep"));
    }

    void userCheckInstallsOnlyWithConsent_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("consent");
        QTest::addColumn<int>("installs");
        QTest::addColumn<QString>("shown");
        QTest::newRow("newer, agreed") << "1.3.0" << true << 1 << "";
        QTest::newRow("newer, later") << "1.3.0" << false << 0 << "";
        QTest::newRow("up to date") << "1.2.0" << true << 0 << "up to date 1.2.0";
    }

    // Runs a whole user session: check, offer, then download and install if agreed. The spies are
    // connected before the check starts so that no signal is missed.
    void userCheckInstallsOnlyWithConsent()
    {
        QFETCH(QString, version);
        QFETCH(bool, consent);
        QFETCH(int, installs);
        QFETCH(QString, shown);
        serveFeed(version);
        m_driver.acceptOffer = consent;
        auto updater = makeUpdater();
        QSignalSpy canCheck(updater.get(), &Updater::canCheckForUpdatesChanged);
        QSignalSpy finished(updater.get(), &Updater::sessionFinished);

        QVERIFY(updater->canCheckForUpdates());
        updater->checkForUpdates();
        QVERIFY(!updater->canCheckForUpdates()); // busy while the check runs
        updater->checkForUpdates(); // ignored meanwhile
        QVERIFY(finished.wait(5000));
        QVERIFY(updater->canCheckForUpdates());
        // One change to busy and one back. The second checkForUpdates() call adds neither a signal
        // nor a feed request.
        QCOMPARE(canCheck.count(), 2);
        QCOMPARE(m_server->requestCount(QStringLiteral("/feed")), 1);

        QCOMPARE(m_installer.installed.size(), installs);
        // The package is fetched only after consent, so declining leaves this count at zero as
        // well.
        QCOMPARE(m_server->requestCount(QStringLiteral("/brimlet.deb")), installs);
        if (installs)
            QVERIFY(QFile::exists(m_installer.installed.first()));
        QCOMPARE(m_driver.shown.join(u'|'), shown);
    }

    void errorsOfAUserCheckAreShown()
    {
        m_server->route(QStringLiteral("/feed"), FixtureResponse::text("down", "text/plain", 503));
        auto updater = makeUpdater();
        QSignalSpy finished(updater.get(), &Updater::sessionFinished);
        // Has to be registered before the check. Qt Test also fails the test if the expected
        // warning never comes, so this checks the logging too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("HTTP 503")));
        updater->checkForUpdates();
        QVERIFY(finished.wait(5000));
        QCOMPARE(m_driver.shown,
                 QStringList {QStringLiteral("error: The update server answered with HTTP 503.")});
    }

    // An updater built without a feed address must notice one that is set later. The signal is
    // counted right after setValue() with no event loop run between, so the change has to arrive
    // synchronously.
    void noFeedMeansNoCheck()
    {
        m_defaults->remove(Updater::FeedUrlKey);
        auto updater = makeUpdater();
        QVERIFY(!updater->canCheckForUpdates());
        QSignalSpy canCheck(updater.get(), &Updater::canCheckForUpdatesChanged);
        m_defaults->setValue(Updater::FeedUrlKey,
                             m_server->url(QStringLiteral("/feed")).toString());
        QCOMPARE(canCheck.count(), 1);
        QVERIFY(updater->canCheckForUpdates());
    }
};

QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
