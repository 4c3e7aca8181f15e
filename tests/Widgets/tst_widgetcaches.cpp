/*
 * Exercises the response cache, the media cache and the cached fetch against real files in a
 * temporary folder and a fake clock that tests advance by hand. The usual path is to store a body,
 * wait for the disk, then read it back from the same cache, or from a second cache over the same
 * folder that has only the files to go by. Folder and clock are made anew for each test, and
 * shared instances are cleared after it. The fetch tests count requests at a local server to tell
 * a cached answer from a fresh one.
 */
#include "Widgets/WidgetCacheFiles.h"
#include "Widgets/WidgetCachedFetch.h"
#include "Widgets/WidgetHTTP.h"
#include "Widgets/WidgetMediaCache.h"
#include "Widgets/WidgetResponseCache.h"

#include "Platform/Files/JsonCoding.h"
#include "Widgets/Payloads/WidgetURL.h"

#include "AwaitTask.h"
#include "FakeClock.h"
#include "FixtureHttpServer.h"

#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace std::chrono_literals;

namespace {

// Tests name their entries by number: equal numbers give the same address, and different numbers
// differ only at the very end.
QUrl url(int n)
{
    return QUrl(u"https://api.example.com/v1/search?name=city%1"_qs.arg(n));
}

// A missing or unreadable file gives an empty array, the same as an empty file, so callers compare
// with the expected bytes or check that the result is not empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY leaves only this helper: the failure is recorded, but the calling test runs on.
// The file is closed when `file` goes out of scope, so the bytes are written out before the caller
// continues.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Bytes the media cache takes for a picture: a PNG signature, then filler up to `size`.
QByteArray picture(qsizetype size, char fill = 'p')
{
    // The length is given because these are raw bytes, not text. `size` has to be at least 8:
    // picture(100) is 8 signature bytes and 92 bytes of filler.
    const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    return signature + QByteArray(size - signature.size(), fill);
}

} // namespace

// The response cache, the media cache and the cached fetch the providers go through: hits,
// misses, expiry, the memory limits, file names that never collide, and files that are corrupt
// or belong to another key.
class TestWidgetCaches : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Lifetimes are tested by advancing this clock, so no test has to sleep until an entry
    // expires.
    std::unique_ptr<ScopedFakeClock> m_clock;

    QString folder() const { return m_dir->path(); }
    // The lambda holds its own copy of the path, so a cache can call it without reaching back into
    // this object or `m_dir`.
    WidgetResponseCache::FolderProvider folderProvider() const
    {
        return [path = m_dir->path()] { return std::optional(path); };
    }
    // Each call makes a separate cache over the same folder. A second one starts with nothing in
    // memory, which is how the tests stand in for a restart of the program.
    std::unique_ptr<WidgetResponseCache> responseCache() const
    {
        return std::make_unique<WidgetResponseCache>(folderProvider());
    }
    // Runs the asynchronous lookup to its end, so that a test can compare the result in one line;
    // nullopt is a miss.
    static std::optional<QByteArray> read(WidgetResponseCache &cache, const QUrl &u)
    {
        return awaitTask(cache.data(u));
    }
    static std::optional<QByteArray> read(WidgetMediaCache &cache, const QUrl &u)
    {
        return awaitTask(cache.data(u));
    }
    // The key is asked of the cache, not taken from the URL, because secrets registered with that
    // cache are left out of its keys and so affect the file name.
    QString responseFile(const WidgetResponseCache &cache, const QUrl &u) const
    {
        return folder() + u'/' + WidgetResponseCache::fileName(cache.key(u));
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and again before each data row, so rows of one
    // test can't see each other's files or clock.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_clock = std::make_unique<ScopedFakeClock>();
    }

    // Runs after a failed test too. The shared caches go first, since they work on the folder and
    // read the time; the folder is deleted last.
    void cleanup()
    {
        WidgetResponseCache::setShared(nullptr);
        WidgetMediaCache::setShared(nullptr);
        WidgetHTTP::setShared(nullptr);
        m_clock.reset();
        m_dir.reset();
    }

    // Base64 turns 3 bytes into 4 characters, so 135 bytes make exactly 180 characters. Byte 136
    // would take the name to 184, which is where the shortened form with a hash begins.
    void fileNames_data()
    {
        QTest::addColumn<int>("keyBytes");
        QTest::addColumn<bool>("hashed");
        QTest::newRow("short") << 30 << false;
        QTest::newRow("135 bytes: the whole key fits") << 135 << false;
        QTest::newRow("136 bytes") << 136 << true;
        QTest::newRow("long") << 2000 << true;
    }

    void fileNames()
    {
        QFETCH(int, keyBytes);
        QFETCH(bool, hashed);
        const QString start = u"https://a.example/?q="_qs;
        const QString key = start + QString(keyBytes - start.size(), u'?');
        QCOMPARE(key.toUtf8().size(), keyBytes);
        const QString name = WidgetCacheFiles::fileName(key);
        // The expected name is built by hand here: at most 180 characters of Base64, with the two
        // characters of the standard alphabet that don't suit a file name swapped out.
        QString base64 = QString::fromLatin1(key.toUtf8().toBase64().left(180));
        base64.replace(u'/', u'_').replace(u'+', u'-');
        QVERIFY(name.startsWith(base64));
        // "~" doesn't occur in Base64, so it marks a shortened name beyond doubt. Such a name has
        // 180 characters of key, the mark and 32 more characters, 213 in all.
        QCOMPARE(name.contains(u'~'), hashed);
        QCOMPARE(name.size(), hashed ? 180 + 1 + 32 : base64.size());
        QVERIFY(!name.contains(u'/'));
        // Two keys that share their first 135 bytes get names of their own.
        QCOMPARE(WidgetCacheFiles::fileName(key + u'a') == WidgetCacheFiles::fileName(key + u'b'),
                 false);
    }

    void storeAndExpire()
    {
        auto cache = responseCache();
        // The last argument is the lifetime in seconds; advancing the clock by the same 60 below
        // lands exactly on the expiry.
        cache->store("body", url(1), 60);
        QCOMPARE(read(*cache, url(1)), std::optional<QByteArray>("body"));
        // Disk work may still be pending when store returns, so the folder is looked at only after
        // this wait.
        cache->waitForDisk();
        QVERIFY(QFile::exists(responseFile(*cache, url(1))));

        // A restart finds the file.
        auto restarted = responseCache();
        QCOMPARE(read(*restarted, url(1)), std::optional<QByteArray>("body"));

        // Stale at the instant of expiry, in memory and on disk; the stale file is removed.
        m_clock->advance(60s);
        // This cache held the body in memory, so the miss shows that memory obeys the lifetime
        // too, not just the file.
        QCOMPARE(read(*cache, url(1)), std::nullopt);
        cache->waitForDisk();
        QVERIFY(!QFile::exists(responseFile(*cache, url(1))));

        // An address that was never stored is a plain miss.
        QCOMPARE(read(*cache, url(2)), std::nullopt);
    }

    void storeLimits_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<double>("ttl");
        QTest::addColumn<bool>("stored");
        // The size limit is exclusive: 2 × 1024 × 1024 is 2,097,152, and a body must be at least
        // one byte smaller.
        QTest::newRow("largest body") << qsizetype(2'097'151) << 60.0 << true;
        QTest::newRow("2 MiB") << qsizetype(2'097'152) << 60.0 << false;
        QTest::newRow("empty") << qsizetype(0) << 60.0 << false;
        QTest::newRow("lifetime 0") << qsizetype(10) << 0.0 << false;
        QTest::newRow("negative lifetime") << qsizetype(10) << -5.0 << false;
        // Every ordered comparison with NaN is false, so a test such as `ttl <= 0` alone would let
        // it through. This row keeps that case refused.
        QTest::newRow("lifetime NaN") << qsizetype(10) << std::nan("") << false;
        // Infinity has to survive the trip through the file as well, because the test reads the
        // entry again from a new cache.
        QTest::newRow("endless lifetime")
            << qsizetype(10) << std::numeric_limits<double>::infinity() << true;
    }

    // An earlier body sits under the same key, so a refused store can be told from one that
    // damages the entry: "earlier" must still be there, first in memory and then in the file.
    void storeLimits()
    {
        QFETCH(qsizetype, size);
        QFETCH(double, ttl);
        QFETCH(bool, stored);
        auto cache = responseCache();
        cache->store("earlier", url(1), 60);
        cache->store(QByteArray(size, 'x'), url(1), ttl);
        QCOMPARE(*read(*cache, url(1)), stored ? QByteArray(size, 'x') : QByteArray("earlier"));
        cache->waitForDisk();
        auto restarted = responseCache();
        QCOMPARE(*read(*restarted, url(1)), stored ? QByteArray(size, 'x') : QByteArray("earlier"));
    }

    void memoryKeepsTheMostRecent80()
    {
        auto cache = responseCache();
        // One store more than memory holds, so exactly the first entry drops out. The lifetime of
        // 600 seconds keeps expiry out of the picture.
        for (int n = 1; n <= 81; ++n)
            cache->store("body " + QByteArray::number(n), url(n), 600);
        QCOMPARE(cache->memoryKeys().size(), 80);
        QVERIFY(!cache->memoryKeys().contains(cache->key(url(1))));

        // A read of memory makes the entry the most recent.
        QVERIFY(read(*cache, url(2)));
        // `memoryKeys` lists the least recent key first. After the read of 2 the order is 3, 4, …
        // 81, 2.
        QCOMPARE(cache->memoryKeys().last(), cache->key(url(2)));

        // The evicted entry comes back from its file and evicts the least recent one (3).
        cache->waitForDisk();
        // Entry 3 has to go and not 2, because 2 was just read. The order ends as 4, … 81, 2, 1.
        QCOMPARE(read(*cache, url(1)), std::optional<QByteArray>("body 1"));
        QCOMPARE(cache->memoryKeys().last(), cache->key(url(1)));
        QVERIFY(!cache->memoryKeys().contains(cache->key(url(3))));
        QCOMPARE(cache->memoryKeys().size(), 80);
    }

    void unusableFilesAreMisses_data();

    void unusableFilesAreMisses();

    // The two addresses agree in their first 183 bytes, well past the 135 that a name can show in
    // full, so only the hashed part keeps the files apart. With equal names the second store would
    // overwrite the first and one file would be left.
    void keysSharingTheirStart()
    {
        const QString start = u"https://api.example.com/search?q="_qs + QString(150, u'x');
        const QUrl first(start + u"&page=1"_qs);
        const QUrl second(start + u"&page=2"_qs);
        auto cache = responseCache();
        cache->store("first", first, 60);
        cache->store("second", second, 60);
        cache->waitForDisk();
        auto restarted = responseCache();
        QCOMPARE(read(*restarted, first), std::optional<QByteArray>("first"));
        QCOMPARE(read(*restarted, second), std::optional<QByteArray>("second"));
        QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), 2);
    }

    void purgeAtFirstUse()
    {
        auto cache = responseCache();
        cache->store("short-lived", url(1), 10);
        cache->store("long-lived", url(2), 600);
        cache->waitForDisk();
        // This file has no readable expiry, so the purge can't count it as expired and must leave
        // it.
        writeFile(folder() + u"/corrupt.json"_qs, "not json");
        // 30 seconds is past the lifetime of 10 and well short of the 600.
        m_clock->advance(30s);

        // Any first disk step of a new cache removes what expired, and nothing else.
        auto restarted = responseCache();
        // The read asks for an address that was never stored. Reading url(1) would remove its
        // stale file by itself and prove nothing about the purge.
        QCOMPARE(read(*restarted, url(3)), std::nullopt);
        restarted->waitForDisk();
        QVERIFY(!QFile::exists(responseFile(*restarted, url(1))));
        QVERIFY(QFile::exists(responseFile(*restarted, url(2))));
        QVERIFY(QFile::exists(folder() + u"/corrupt.json"_qs));
    }

    // The secret could reach the disk in two places, the file's content and its name, and both are
    // searched. The secret has to be registered before the store, as the key is formed from what
    // the cache knows by then.
    void secretsNeverReachTheDisk()
    {
        const QString secret = u"12345678-0123456789abcdef0123456789a"_qs;
        auto cache = responseCache();
        cache->addSecret(secret);
        const QUrl request(u"https://pixabay.example.com/api/?key=%1&q=cat"_qs.arg(secret));
        cache->store("{\"hits\":[]}", request, 60);
        cache->waitForDisk();
        QVERIFY(!cache->key(request).contains(secret));
        const QStringList files = QDir(folder()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(!fileBytes(folder() + u'/' + files.first()).contains(secret.toUtf8()));
        // The name holds the key in Base64, where a plain search would miss the secret. The first
        // 180 characters are turned back into the standard alphabet and decoded before the search.
        QVERIFY(!QByteArray::fromBase64(
                     files.first().left(180).replace(u'_', u'/').replace(u'-', u'+').toLatin1())
                     .contains(secret.toUtf8()));
        // The full address still finds its entry, because store and lookup derive the key in the
        // same way.
        QCOMPARE(read(*cache, request), std::optional<QByteArray>("{\"hits\":[]}"));
    }

    void withoutFolderInMemoryOnly()
    {
        // Built without a folder provider, the cache has no place for files; entries live in
        // memory and still expire there.
        WidgetResponseCache cache;
        cache.store("body", url(1), 60);
        QCOMPARE(read(cache, url(1)), std::optional<QByteArray>("body"));
        m_clock->advance(61s);
        QCOMPARE(read(cache, url(1)), std::nullopt);
    }

    // Media entries take no lifetime. What counts is that the bytes are a picture and at most
    // MaxItemBytes long, then how recently they were used.
    void mediaCache()
    {
        auto media = std::make_unique<WidgetMediaCache>(folderProvider());
        media->store(picture(WidgetMediaCache::MaxItemBytes), url(1));
        media->store(picture(WidgetMediaCache::MaxItemBytes + 1), url(2));
        media->store(QByteArray(), url(3));
        media->store("<html>not a picture</html>", url(4));
        // Of the four stores only the first is accepted: the others are one byte too large, empty,
        // and HTML. Memory and folder must agree on that.
        QCOMPARE(media->memoryKeys(), QStringList {WidgetURL::key(url(1))});
        media->waitForDisk();
        QCOMPARE(QDir(folder()).entryList(QDir::Files),
                 QStringList {WidgetMediaCache::fileName(WidgetURL::key(url(1)))});

        // Sixty-five pictures: the first leaves memory, comes back from its file as the most
        // recent and pushes out the least recent.
        for (int n = 2; n <= 65; ++n)
            media->store(picture(100, char('a' + n % 26)), url(n));
        // With url(1) still held, 64 more pictures make 65, one above the limit.
        QCOMPARE(media->memoryKeys().size(), 64);
        QVERIFY(!media->memoryKeys().contains(WidgetURL::key(url(1))));
        media->waitForDisk();
        // The bytes come back whole from the file. This makes url(1) the most recent again, so
        // url(2), by now the oldest, is pushed out.
        QCOMPARE(read(*media, url(1)), std::optional(picture(WidgetMediaCache::MaxItemBytes)));
        QCOMPARE(media->memoryKeys().last(), WidgetURL::key(url(1)));
        QVERIFY(!media->memoryKeys().contains(WidgetURL::key(url(2))));
        // a file in an entry's place that is no picture (not one of ours) is no entry
        writeFile(folder() + u'/' + WidgetMediaCache::fileName(WidgetURL::key(url(90))),
                  "<html>not a picture</html>");
        // No store was ever made for url(90), so memory can't answer and the lookup has to judge
        // the file itself.
        QCOMPARE(read(*media, url(90)), std::nullopt);

        WidgetMediaCache memoryOnly;
        memoryOnly.store(picture(50), url(7));
        QVERIFY(read(memoryOnly, url(7)));
        QCOMPARE(read(memoryOnly, url(8)), std::nullopt);
    }

    // An entry that is a link to a file outside the cache is no entry (the card fetches its
    // picture or answer again) and the new entry replaces it: the file it pointed to is left as
    // it was.
    void aLinkedEntryLeavesItsTargetAlone_data()
    {
        QTest::addColumn<bool>("media");
        QTest::newRow("response") << false;
        QTest::newRow("media") << true;
    }

    void aLinkedEntryLeavesItsTargetAlone()
    {
        QFETCH(bool, media);
        // A second temporary folder, so that the link's target lies outside the one the caches
        // own.
        QTemporaryDir outsideDir;
        const QString outside = outsideDir.filePath(u"precious"_qs);
        writeFile(outside, "keep me");
        auto responses = responseCache();
        auto pictures = std::make_unique<WidgetMediaCache>(folderProvider());
        const QString entry = media
            ? folder() + u'/' + WidgetMediaCache::fileName(WidgetURL::key(url(1)))
            : responseFile(*responses, url(1));
        // The link is placed under the very name the cache would use for url(1), before the cache
        // has touched that entry.
        QVERIFY(QFile::link(outside, entry));
        QCOMPARE(media ? read(*pictures, url(1)) : read(*responses, url(1)), std::nullopt);

        if (media) {
            pictures->store(picture(100), url(1));
            pictures->waitForDisk();
        } else {
            responses->store("body", url(1), 60);
            responses->waitForDisk();
        }
        // Opening the entry's path for writing would follow the link and overwrite the target.
        // Unchanged bytes outside and a regular, non-empty file inside show that the link itself
        // was replaced.
        QCOMPARE(fileBytes(outside), QByteArray("keep me"));
        QVERIFY(!QFileInfo(entry).isSymLink());
        QVERIFY(!fileBytes(entry).isEmpty());
    }

    void trimOldestFirst()
    {
        // Fixed times make the order independent of how quickly the files are written and of the
        // file system's time resolution.
        const QDateTime base = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        const QStringList names = {u"newest"_qs, u"oldest"_qs, u"middle"_qs};
        // Seconds before `base`, matched by index with `names`: "oldest" is 300 seconds back,
        // "middle" 100.
        const QList<int> ages = {0, 300, 100};
        for (int i = 0; i < names.size(); ++i) {
            const QString path = folder() + u'/' + names.at(i);
            writeFile(path, QByteArray(400, 'x'));
            QFile file(path);
            // Qt sets a file's time only while the file is open. It is done after the content is
            // written, since writing would move the modification time again.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(base.addSecs(-ages.at(i)), QFileDevice::FileModificationTime));
        }
        // Three files of 400 bytes make exactly 1200, and a total equal to the limit is allowed.
        WidgetCacheFiles::trimFolder(folder(), 1200);
        QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), 3);
        // One file has to go to get down to 800, and it must be the one with the earliest time.
        WidgetCacheFiles::trimFolder(folder(), 800);
        QCOMPARE(QDir(folder()).entryList(QDir::Files, QDir::Name),
                 (QStringList {u"middle"_qs, u"newest"_qs}));
        // The limit is less than a single file, so even the newest is removed.
        WidgetCacheFiles::trimFolder(folder(), 399);
        QVERIFY(QDir(folder()).entryList(QDir::Files).isEmpty());
    }

    void cachedFetch()
    {
        FixtureHttpServer server;
        QVERIFY(server.listen());
        server.route(u"/json"_qs, FixtureResponse::json(R"({"ok":1})"));
        server.route(u"/html"_qs, FixtureResponse::text("<html>busy</html>", "text/html"));
        server.route(u"/rss"_qs,
                     FixtureResponse::text("<rss><channel/></rss>", "application/rss+xml"));
        server.route(u"/broken-rss"_qs,
                     FixtureResponse::text("<rss><channel>", "application/rss+xml"));
        server.route(u"/gone"_qs, FixtureResponse::json("{}", 503));
        // The fetch works through the shared instances, so both are installed before the first
        // call; `cleanup` clears them.
        WidgetResponseCache::setShared(responseCache());
        WidgetHTTP::setShared(std::make_unique<WidgetHTTP>());
        using Format = WidgetCachedFetch::BodyFormat;
        // The result is the number of requests the server saw: 1 means the second call was
        // answered from the cache, 2 means nothing had been kept. Each path goes through here
        // once, so its count starts at zero.
        auto fetchTwice = [&](const QString &path, Format format) {
            for (int i = 0; i < 2; ++i)
                awaitTask(WidgetCachedFetch::fetch(server.url(path), 60, format));
            return server.requestCount(path);
        };
        QCOMPARE(fetchTwice(u"/json"_qs, Format::Json), 1);
        QCOMPARE(fetchTwice(u"/html"_qs, Format::Json), 2); // not JSON: never cached
        QCOMPARE(fetchTwice(u"/rss"_qs, Format::Xml), 1);
        // The content type is right but the elements are never closed, so it is the body itself
        // that decides.
        QCOMPARE(fetchTwice(u"/broken-rss"_qs, Format::Xml), 2);
        // The body "{}" is valid JSON; the 503 status alone keeps it out of the cache.
        QCOMPARE(fetchTwice(u"/gone"_qs, Format::Json), 2);

        const auto body = awaitTask(WidgetCachedFetch::fetch(server.url(u"/html"_qs), 60));
        QCOMPARE(*body, QByteArray("<html>busy</html>")); // returned all the same
        const auto failed = awaitTask(WidgetCachedFetch::fetch(server.url(u"/gone"_qs), 60));
        QCOMPARE(failed.error().code(), WidgetError::Code::BadServerResponse);
    }

    void mediaWarmUp()
    {
        FixtureHttpServer server;
        QVERIFY(server.listen());
        server.route(u"/poster.png"_qs, FixtureResponse::text(picture(64), "image/png"));
        // HTML under an image content type: the server's label must not be enough to get it into
        // the cache.
        server.route(u"/page.png"_qs, FixtureResponse::text("<html></html>", "image/png"));
        WidgetMediaCache::setShared(std::make_unique<WidgetMediaCache>(folderProvider()));
        WidgetHTTP::setShared(std::make_unique<WidgetHTTP>());

        // Nothing is returned to wait on, so the checks below poll until the background work shows
        // its effect.
        WidgetCachedFetch::warmMedia(server.url(u"/poster.png"_qs));
        WidgetCachedFetch::warmMedia(server.url(u"/page.png"_qs));
        QTRY_VERIFY(WidgetMediaCache::shared().memoryKeys().contains(
            WidgetURL::key(server.url(u"/poster.png"_qs))));
        // Waits until the page was really requested; otherwise its absence from the cache would
        // mean nothing.
        QTRY_COMPARE(server.requestCount(u"/page.png"_qs), 1);
        WidgetCachedFetch::warmMedia(server.url(u"/poster.png"_qs));
        // Leaves the event loop running for a moment, so that a needless second request would
        // reach the server and be counted.
        QTest::qWait(20);
        QCOMPARE(server.requestCount(u"/poster.png"_qs), 1);
        QCOMPARE(WidgetMediaCache::shared().memoryKeys().size(), 1);
    }
};

// Defined out of the class: moc misreads some raw strings inside a class body.
void TestWidgetCaches::unusableFilesAreMisses_data()
{
    QTest::addColumn<QByteArray>("content");
    // Lies 1,000,000 seconds ahead, about eleven and a half days, so that no row is a miss merely
    // because it expired.
    const double later = JsonCoding::toReferenceSeconds(FakeClock::defaultStart()) + 1e6;
    const QByteArray expires = QByteArray::number(later, 'f', 0);
    QTest::newRow("not JSON") << QByteArray("{\"data\":");
    // "K" stands for the real key, which the test fills in. The rows that name another key or none
    // stay as written.
    QTest::newRow("no expiry") << QByteArray(R"({"key":"K","data":"Ym9keQ=="})");
    QTest::newRow("data not Base64")
        << QByteArray(R"({"key":"K","data":"*not base64*","expiresAt":)" + expires + "}");
    QTest::newRow("another key's entry") << QByteArray(
        R"({"key":"https://other.example/","data":"Ym9keQ==","expiresAt":)" + expires + "}");
    QTest::newRow("no key") << QByteArray(R"({"data":"Ym9keQ==","expiresAt":)" + expires + "}");
}

void TestWidgetCaches::unusableFilesAreMisses()
{
    QFETCH(QByteArray, content);
    auto cache = responseCache();
    // The quotes belong to the search, so only a whole value "K" is replaced.
    content.replace("\"K\"", "\"" + cache->key(url(1)).toUtf8() + "\"");
    const QString path = responseFile(*cache, url(1));
    writeFile(path, content);
    QCOMPARE(read(*cache, url(1)), std::nullopt);
    cache->waitForDisk();
    QCOMPARE(fileBytes(path), content); // left for a later store to replace

    // The well-formed entry of this key reads.
    const QByteArray good = R"({"key":")" + cache->key(url(1)).toUtf8()
        + R"(","data":"Ym9keQ==","expiresAt":)"
        + QByteArray::number(JsonCoding::toReferenceSeconds(m_clock->now()) + 60, 'f', 3) + "}";
    // The counterpart to the broken rows: the same path and fields with sound values must be a
    // hit, which shows that the misses came from the defects and not from a wrong name or layout.
    writeFile(path, good);
    // Read through a new cache, so that nothing from the earlier miss can play a part.
    QCOMPARE(read(*responseCache(), url(1)), std::optional<QByteArray>("body"));
}

QTEST_GUILESS_MAIN(TestWidgetCaches)
#include "tst_widgetcaches.moc"
