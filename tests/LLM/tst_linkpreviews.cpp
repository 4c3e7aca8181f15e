/*
 * Tests how a preview image is found for an answer: choosing the page to look at, reading its meta
 * tags, resolving the image address, downloading the image and keeping it in memory and on disk.
 * The pure steps run as data-driven tables of input and expected result, while page and image
 * fetches go over real HTTP to a local fixture server. That server counts its requests, so an
 * unchanged count is the proof that a repeated look-up was answered from a cache. The image and
 * metadata caches are shared by the whole process, so init and cleanup swap or empty them around
 * each test. Disk checks call waitForDisk before looking at the folder, because writes may still
 * be pending when store returns.
 */
#include "FixtureHttpServer.h"
#include "LLM/LinkPreviewFetcher.h"
#include "LLM/LinkPreviewImageCache.h"
#include "LLM/LinkPreviewMetaCache.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Test data columns travel through QVariant, so the types that addColumn and QFETCH use below are
// registered as metatypes.
Q_DECLARE_METATYPE(QList<SourceLink>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(FixtureResponse)

using namespace LinkPreviewFetcher;

namespace {

// Builds a real, decodable PNG of the given size, so tests can vary dimensions, status or length
// while the image itself stays valid.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Puts the given markup inside the head of a minimal page. The body has no tags of interest, so a
// result can only come from the argument.
QByteArray page(const QByteArray &head)
{
    return "<!doctype html><html><head>" + head + "</head><body>Hi</body></html>";
}

// Backdates the modification time, the value by which the cache's disk trimming orders files. A
// failed QVERIFY here returns from this helper only: the test is marked as failed, but its
// remaining lines still run.
void setAge(const QString &path, int secondsAgo)
{
    QFile file(path);
    // setFileTime needs an open file, and ReadWrite opens it without truncating the cached bytes.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo),
                             QFileDevice::FileModificationTime));
}

} // namespace

class TestLinkPreviews : public QObject
{
    Q_OBJECT

private:
    // Destroying a QTemporaryDir deletes its folder, so assigning a new one in init also removes
    // the folder of the previous test.
    std::unique_ptr<QTemporaryDir> m_cacheDir;
    std::unique_ptr<FixtureHttpServer> m_server;

    QString cacheFolder() const { return m_cacheDir->path(); }

    // Blocks until the coroutine is done; waitFor spins an event loop meanwhile, so network events
    // are still handled. An empty optional means the page gave no image.
    std::optional<QUrl> lookUp(const QString &path)
    {
        return QCoro::waitFor(previewImageURL(m_server->url(path)));
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and, for data-driven tests, before each row, so
    // every row starts with empty caches and a request count of its own.
    void init()
    {
        m_cacheDir = std::make_unique<QTemporaryDir>();
        const QString folder = m_cacheDir->path();
        // The lambda holds its own copy of the path, so it does not depend on m_cacheDir, which a
        // later init replaces.
        LinkPreviewImageCache::setShared(std::make_unique<LinkPreviewImageCache>(
            [folder]() -> std::optional<QString> { return folder; }));
        // Look-up results, misses included, are remembered for the whole run. Without clearing
        // them, a result from an earlier test could answer in place of the server.
        LinkPreviewMetaCache::shared().clear();
        m_server = std::make_unique<FixtureHttpServer>();
        QVERIFY(m_server->listen());
    }

    void cleanup()
    {
        // The shared cache is exchanged here, before the next init deletes the folder it was
        // writing to.
        LinkPreviewImageCache::setShared(nullptr);
        m_server.reset();
    }

    // --- choosing the page and reading its tags --------------------------------------------

    void primaryPage_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<SourceLink>>("sources");
        QTest::addColumn<QString>("page");
        const QList<SourceLink> sources {
            {QStringLiteral("mail"), QStringLiteral("mailto:a@b.c")},
            {QStringLiteral("src"), QStringLiteral("HTTPS://src.io/x")}};
        QTest::newRow("first harvested link")
            << QStringLiteral("See [A](https://a.io/1) and https://b.io") << sources
            << QStringLiteral("https://a.io/1");
        QTest::newRow("first link does not parse: sources, not the second link")
            << QStringLiteral("See http://[broken and http://ok.io") << sources
            << QStringLiteral("https://src.io/x");
        // Only the mailto source is passed, so neither the answer nor the sources offer a page.
        // The null string in the last column stands for an empty optional.
        QTest::newRow("nothing usable")
            << QStringLiteral("No links.") << QList<SourceLink> {sources.first()} << QString();
    }

    void primaryPage()
    {
        QFETCH(QString, answer);
        QFETCH(QList<SourceLink>, sources);
        QFETCH(QString, page);
        const std::optional<QUrl> url = primaryPageURL(answer, sources);
        QCOMPARE(url ? url->toString() : QString(), page);
    }

    void metaContent_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<std::optional<QString>>("content");
        QTest::newRow("property before content")
            << QStringLiteral("<meta property=\"og:image\" content=\"https://i.io/a.png\">")
            << std::optional<QString>(QStringLiteral("https://i.io/a.png"));
        // The value opens with a single quote and ends at a double one, so the closing quote need
        // not match the opening one. Tag, attribute names and key are matched in any case.
        QTest::newRow("twitter name after content, any case, mixed quotes")
            << QStringLiteral("<META Content='/t.png\" NAME=\"Twitter:Image'>")
            << std::optional<QString>(QStringLiteral("/t.png"));
        QTest::newRow("og beats twitter wherever they stand")
            << QStringLiteral("<meta name=\"twitter:image\" content=\"t.png\"><meta "
                              "property=\"og:image\" content=\"o.png\">")
            << std::optional<QString>(QStringLiteral("o.png"));
        QTest::newRow("blanks and &amp;")
            << QStringLiteral("<meta property=\"og:image\" content=\"  /p?a=1&amp;b=2 \n\">")
            << std::optional<QString>(QStringLiteral("/p?a=1&b=2"));
        // Key and content must stand in the same tag; otherwise an unrelated meta tag could supply
        // the address.
        QTest::newRow("key and content in different tags")
            << QStringLiteral("<meta property=\"og:image\"><meta content=\"x.png\">")
            << std::optional<QString>();
        QTest::newRow("no metadata")
            << QStringLiteral("<title>Plain</title>") << std::optional<QString>();
    }

    void metaContent()
    {
        QFETCH(QString, html);
        QFETCH(std::optional<QString>, content);
        QCOMPARE(extractMetaContent(html, previewImageKeys()), content);
    }

    void resolvesAddresses_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("absolute") << QStringLiteral("https://cdn.io/a.png")
                                  << QStringLiteral("https://cdn.io/a.png");
        QTest::newRow("scheme-relative")
            << QStringLiteral("//cdn.io/a.png") << QStringLiteral("http://cdn.io/a.png");
        QTest::newRow("root path") << QStringLiteral(" /img/a.png?x=1&y=2 ")
                                   << QStringLiteral("http://site.io/img/a.png?x=1&y=2");
        QTest::newRow("relative path")
            << QStringLiteral("a.png") << QStringLiteral("http://site.io/news/a.png");
        // Resolving does not filter by scheme. A data address passes through unchanged here, and
        // loadImage is what refuses it.
        QTest::newRow("other scheme kept") << QStringLiteral("data:image/png;base64,AAAA")
                                           << QStringLiteral("data:image/png;base64,AAAA");
    }

    void resolvesAddresses()
    {
        QFETCH(QString, value);
        QFETCH(QString, resolved);
        const auto url = resolveImageURL(value, QUrl(QStringLiteral("http://site.io/news/item")));
        // Checked first because the next line dereferences the optional.
        QVERIFY(url);
        QCOMPARE(url->toString(), resolved);
    }

    // --- fetching pages --------------------------------------------------------------------

    void findsTheImageOfAPage()
    {
        m_server->route(
            QStringLiteral("/article"),
            FixtureResponse::text(page("<meta property=\"og:image\" content=\"/img/cover.png\">"),
                                  "text/html"));
        // No route exists for /img/cover.png: the look-up returns the address without requesting
        // the image, which the count of 1 below confirms.
        QCOMPARE(lookUp(QStringLiteral("/article")),
                 m_server->url(QStringLiteral("/img/cover.png")));
        const RecordedRequest request = m_server->lastRequest();
        QCOMPARE(request.header("User-Agent"), QByteArray("Mozilla/5.0 (X11; Linux; Brimlet)"));
        QCOMPARE(request.header("Accept"), QByteArray("text/html"));

        // Remembered for the run: no second request.
        QCOMPARE(lookUp(QStringLiteral("/article")),
                 m_server->url(QStringLiteral("/img/cover.png")));
        QCOMPARE(m_server->requestCount(), 1);
    }

    void pagesThatGiveNoImage_data()
    {
        QTest::addColumn<FixtureResponse>("response");
        // The page carries a usable tag, so the status alone must rule it out.
        QTest::newRow("404") << FixtureResponse::text(
            page("<meta property=\"og:image\" content=\"/a.png\">"), "text/html", 404);
        FixtureResponse toFile = FixtureResponse::text({}, "text/html", 302);
        // A web page must not be able to lead the fetcher to a local file through a redirect.
        toFile.headers.append(std::pair<QByteArray, QByteArray>("Location", "file:///etc/passwd"));
        QTest::newRow("redirect to a file") << toFile;
        FixtureResponse toMissing = FixtureResponse::text({}, "text/html", 302);
        toMissing.headers.append(std::pair<QByteArray, QByteArray>("Location", "/missing"));
        QTest::newRow("redirect to a 404") << toMissing;
        QTest::newRow("no metadata")
            << FixtureResponse::text(page("<title>x</title>"), "text/html");
        FixtureResponse dropped;
        dropped.dropConnection = true;
        QTest::newRow("connection dropped") << dropped;
    }

    void pagesThatGiveNoImage()
    {
        QFETCH(FixtureResponse, response);
        m_server->route(QStringLiteral("/page"), response);
        // Every failure, from a bad status to a dropped connection, ends in the same empty
        // optional.
        QCOMPARE(lookUp(QStringLiteral("/page")), std::nullopt);
        // A miss is remembered: the page is not asked again.
        const int requests = m_server->requestCount();
        // The count is saved after the first look-up instead of being fixed at 1, since a followed
        // redirect adds a request of its own.
        QCOMPARE(lookUp(QStringLiteral("/page")), std::nullopt);
        QCOMPARE(m_server->requestCount(), requests);
    }

    void onlyThePageStartIsRead()
    {
        const QByteArray tag = "<meta property=\"og:image\" content=\"/a.png\">";
        // The tag ends exactly on the last byte that is read, the tightest fit that must still
        // work. The million blanks after it make the page longer than the limit, which must cut
        // the page and not reject it.
        const QByteArray within
            = QByteArray(MaxPageBytes - tag.size(), ' ') + tag + QByteArray(1000000, ' ');
        // Cut inside the content value: its closing quote lies past the first 256,000 bytes.
        const QByteArray beyond = QByteArray(MaxPageBytes - tag.size() + 3, ' ') + tag;
        m_server->route(QStringLiteral("/within"), FixtureResponse::text(within, "text/html"));
        m_server->route(QStringLiteral("/beyond"), FixtureResponse::text(beyond, "text/html"));
        QCOMPARE(lookUp(QStringLiteral("/within")), m_server->url(QStringLiteral("/a.png")));
        QCOMPARE(lookUp(QStringLiteral("/beyond")), std::nullopt);
    }

    void latin1PagesAreRead()
    {
        // The lone byte 0xE9 is "é" in Latin-1 but invalid as UTF-8 before "<". One undecodable
        // character must not cost the tags that follow it.
        m_server->route(
            QStringLiteral("/latin"),
            FixtureResponse::text("<title>Caf\xe9</title>"
                                      + page("<meta name=\"twitter:image\" content=\"/c.png\">"),
                                  "text/html"));
        QCOMPARE(lookUp(QStringLiteral("/latin")), m_server->url(QStringLiteral("/c.png")));
    }

    // --- loading images --------------------------------------------------------------------

    void loadsAndCachesImages()
    {
        // With the refused 16 by 16 icon below, a width of 17 marks the near side of the size
        // limit.
        m_server->route(QStringLiteral("/big.png"),
                        FixtureResponse::text(png(17, 40), "image/png"));
        const QUrl url = m_server->url(QStringLiteral("/big.png"));

        auto first = QCoro::waitFor(loadImage(url));
        QVERIFY(first);
        QCOMPARE(first->image.size(), QSize(17, 40));
        QVERIFY(!first->fromCache);

        auto second = QCoro::waitFor(loadImage(url));
        QVERIFY(second && second->fromCache);
        QCOMPARE(m_server->requestCount(), 1);

        // After a restart the image comes from the disk.
        LinkPreviewImageCache::shared().waitForDisk();
        LinkPreviewImageCache::setShared(std::make_unique<LinkPreviewImageCache>(
            [folder = cacheFolder()]() -> std::optional<QString> { return folder; }));
        auto third = QCoro::waitFor(loadImage(url));
        QVERIFY(third && third->fromCache);
        QCOMPARE(m_server->requestCount(), 1);
    }

    void refusesImages_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<FixtureResponse>("response");
        QTest::newRow("16 by 16") << QStringLiteral("/icon.png")
                                  << FixtureResponse::text(png(16, 16), "image/png");
        QTest::newRow("not an image")
            << QStringLiteral("/x.png") << FixtureResponse::text("<html>", "text/html");
        // The body begins with a complete 32 by 32 PNG and exceeds the limit by just that PNG's
        // length, so size is the only ground for refusal.
        QTest::newRow("over 8 MiB")
            << QStringLiteral("/huge.png")
            << FixtureResponse::text(png(32, 32) + QByteArray(MaxImageBytes, 'x'), "image/png");
        QTest::newRow("status 500")
            << QStringLiteral("/e.png") << FixtureResponse::text(png(32, 32), "image/png", 500);
    }

    void refusesImages()
    {
        QFETCH(QString, path);
        QFETCH(FixtureResponse, response);
        m_server->route(path, response);
        QCOMPARE(QCoro::waitFor(loadImage(m_server->url(path))).has_value(), false);
        // Waiting first ensures that a late write cannot slip past the check that refused data
        // leaves no file.
        LinkPreviewImageCache::shared().waitForDisk();
        QVERIFY(QDir(cacheFolder()).isEmpty());
    }

    void refusesNonWebImageAddresses()
    {
        const QString file = m_cacheDir->filePath(QStringLiteral("local.png"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(png(40, 40));
        out.close();
        // The file is a valid 40 by 40 PNG, as is the data address below, so only the scheme can
        // be the reason for refusal.
        QVERIFY(!QCoro::waitFor(loadImage(QUrl::fromLocalFile(file))));
        QVERIFY(!QCoro::waitFor(loadImage(QUrl(QStringLiteral("data:image/png;base64,")
                                               + QString::fromLatin1(png(40, 40).toBase64())))));
    }

    // --- the image cache -------------------------------------------------------------------

    void memoryKeepsTheMostRecent48()
    {
        // Having no folder matters here: an evicted entry cannot come back from disk and hide the
        // eviction.
        LinkPreviewImageCache cache; // memory only
        auto key = [](int i) { return QUrl(QStringLiteral("https://i.io/%1.png").arg(i)); };
        for (int i = 0; i < 48; ++i)
            cache.store("img" + QByteArray::number(i), key(i));
        // Reading counts as use. Keys 0 to 47 fill the cache with 0 as the oldest; this read moves
        // 0 to the end, so storing key 48 evicts 1 instead.
        QCOMPARE(QCoro::waitFor(cache.data(key(0))), QByteArray("img0")); // now the most recent
        cache.store("new", key(48));
        QCOMPARE(QCoro::waitFor(cache.data(key(1))), QByteArray());
        QCOMPARE(QCoro::waitFor(cache.data(key(0))), QByteArray("img0"));
        // The order is now 2, 3, up to 47, 48, 0. Storing key 2 again replaces its bytes and moves
        // it to the end without evicting another entry, so the size stays 48.
        cache.store("replaced", key(2));
        QCOMPARE(cache.memoryKeys().last(), key(2).toString());
        QCOMPARE(QCoro::waitFor(cache.data(key(2))), QByteArray("replaced"));
        QCOMPARE(cache.memoryKeys().size(), 48);
    }

    void sizeLimitOfOneImage()
    {
        LinkPreviewImageCache cache(
            [folder = cacheFolder()]() -> std::optional<QString> { return folder; });
        const QUrl small(QStringLiteral("https://i.io/small"));
        const QUrl large(QStringLiteral("https://i.io/large"));
        // The limit is exclusive: one byte less is kept, exactly MaxImageBytes is dropped from
        // both memory and disk. Empty data is not stored either.
        cache.store(QByteArray(LinkPreviewImageCache::MaxImageBytes - 1, 'a'), small);
        cache.store(QByteArray(LinkPreviewImageCache::MaxImageBytes, 'b'), large);
        cache.store(QByteArray(), large);
        cache.waitForDisk();
        QCOMPARE(QCoro::waitFor(cache.data(small)).size(),
                 LinkPreviewImageCache::MaxImageBytes - 1);
        QVERIFY(QCoro::waitFor(cache.data(large)).isEmpty());
        QCOMPARE(QDir(cacheFolder()).entryList(QDir::Files),
                 QStringList {LinkPreviewImageCache::fileName(small.toString())});
    }

    void diskIsTrimmedOldestFirst()
    {
        LinkPreviewImageCache cache(
            [folder = cacheFolder()]() -> std::optional<QString> { return folder; });
        const qsizetype third = 4'000'000;
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            const QUrl url(QStringLiteral("https://i.io/%1").arg(i));
            cache.store(QByteArray(third, char('a' + i)), url);
            cache.waitForDisk();
            names << LinkPreviewImageCache::fileName(url.toString());
            // The age is set once the file is written, as a later write would renew its time. The
            // files get ages of 100, 90 and 80 seconds, giving a clear order that does not hang on
            // the clock resolution of the file system.
            setAge(m_cacheDir->filePath(names.last()), 100 - i * 10);
        }
        // 12,000,000 bytes so far; the fourth brings the folder over the limit and the oldest goes.
        const QUrl fourth(QStringLiteral("https://i.io/3"));
        // The total reaches 16,000,000 bytes. Removing the file aged 100 seconds brings it back to
        // 12,000,000, which is within the limit, so trimming stops there.
        cache.store(QByteArray(third, 'd'), fourth);
        cache.waitForDisk();
        QStringList expected {names.at(1), names.at(2),
                              LinkPreviewImageCache::fileName(fourth.toString())};
        QStringList present = QDir(cacheFolder()).entryList(QDir::Files);
        // Both lists are sorted the same way, since entryList applies its own name order.
        expected.sort();
        present.sort();
        QCOMPARE(present, expected);

        // A fresh cache finds a file on disk; an empty file is no image.
        LinkPreviewImageCache fresh(
            [folder = cacheFolder()]() -> std::optional<QString> { return folder; });
        QCOMPARE(QCoro::waitFor(fresh.data(QUrl(QStringLiteral("https://i.io/2")))).size(), third);
        QFile empty(m_cacheDir->filePath(
            LinkPreviewImageCache::fileName(QStringLiteral("https://i.io/empty"))));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QVERIFY(QCoro::waitFor(fresh.data(QUrl(QStringLiteral("https://i.io/empty")))).isEmpty());
    }

    void keyTooLongForAFileLivesInMemory()
    {
        LinkPreviewImageCache cache(
            [folder = cacheFolder()]() -> std::optional<QString> { return folder; });
        // The key is 213 characters long. No file is made for it, yet the image must stay
        // available from memory for as long as this instance keeps it.
        const QUrl url(QStringLiteral("https://i.io/") + QString(200, QLatin1Char('k')));
        cache.store("bytes", url);
        cache.waitForDisk();
        QVERIFY(QDir(cacheFolder()).isEmpty());
        QCOMPARE(QCoro::waitFor(cache.data(url)), QByteArray("bytes"));
    }
};

// Supplies a main with a QCoreApplication, so the tests need no display; encoding and decoding a
// QImage works without a GUI application. The moc include below is needed because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(TestLinkPreviews)
#include "tst_linkpreviews.moc"
