#include "Widgets/WidgetHTTP.h"
#include "Widgets/WidgetImageDownloader.h"
#include "Widgets/WidgetMediaCache.h"

#include "Platform/Desktop/FileRevealer.h"

#include "AwaitTask.h"
#include "FixtureHttpServer.h"

#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray picture(char fill = 'p')
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, fill);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void touch(const QString &path, const QByteArray &bytes = "mine")
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// "Save to Downloads": the file names it makes, that it never writes over a file, and where the
// bytes come from.
class TestWidgetImageDownloader : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_downloads;
    FixtureHttpServer m_server;
    RecordingFileRevealer m_revealer;

    QString downloads() const { return m_downloads->path(); }
    WidgetResult<QString> save(const QUrl &image, const QString &name)
    {
        return awaitTask(WidgetImageDownloader::saveToDownloads(image, name));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.listen()); }

    void init()
    {
        m_downloads = std::make_unique<QTemporaryDir>();
        WidgetImageDownloader::setDownloadsFolderForTesting(downloads());
        WidgetMediaCache::setShared(std::make_unique<WidgetMediaCache>());
        WidgetHTTP::setShared(std::make_unique<WidgetHTTP>());
        FileRevealer::setShared(&m_revealer);
        m_revealer.revealed.clear();
        m_server.clearRequests();
    }

    void cleanup()
    {
        FileRevealer::setShared(nullptr);
        WidgetHTTP::setShared(nullptr);
        WidgetMediaCache::setShared(nullptr);
        WidgetImageDownloader::setDownloadsFolderForTesting(std::nullopt);
        m_downloads.reset();
    }

    void sanitizedNames_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("stem");
        QTest::newRow("spaces and a dot") << u" My Photo.JPG "_qs << u"My-Photo-JPG"_qs;
        QTest::newRow("only signs") << u"***"_qs << u"brimlet-image"_qs;
        QTest::newRow("empty") << QString() << u"brimlet-image"_qs;
        QTest::newRow("path signs cannot climb out")
            << u"../../.config/autostart/x"_qs << u"config-autostart-x"_qs;
        QTest::newRow("runs of spaces") << u"a   b\tc"_qs << u"a-b-c"_qs;
        QTest::newRow("Cyrillic kept") << u"Красная площадь"_qs << u"Красная-площадь"_qs;
        QTest::newRow("underscores kept, dashes trimmed") << u"-_a_-"_qs << u"_a_"_qs;
        QTest::newRow("60 letters cut to 48") << QString(60, u'x') << QString(48, u'x');
        QTest::newRow("cut in characters, not code units")
            << QString(u"e\u0301"_qs).repeated(50) << QString(u"e\u0301"_qs).repeated(48);
    }

    void sanitizedNames()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, stem);
        QCOMPARE(WidgetImageDownloader::sanitizeFilename(suggested), stem);
    }

    void extensions_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("extension");
        QTest::newRow("png") << u"https://img.example.com/a/pic.png"_qs << u"png"_qs;
        QTest::newRow("letter case kept")
            << u"https://img.example.com/PIC.JPEG?w=1"_qs << u"JPEG"_qs;
        QTest::newRow("none") << u"https://img.example.com/image"_qs << u"jpg"_qs;
        QTest::newRow("no picture format") << u"https://img.example.com/run.sh"_qs << u"jpg"_qs;
        QTest::newRow("svg may hold script") << u"https://img.example.com/logo.svg"_qs << u"jpg"_qs;
        QTest::newRow("desktop entry") << u"https://img.example.com/x.desktop"_qs << u"jpg"_qs;
    }

    void extensions()
    {
        QFETCH(QString, url);
        QFETCH(QString, extension);
        QCOMPARE(WidgetImageDownloader::fileExtension(QUrl(url)), extension);
    }

    void takenNamesAreSkipped()
    {
        touch(downloads() + u"/x.png"_qs);
        touch(downloads() + u"/x-2.png"_qs);
        const auto saved
            = WidgetImageDownloader::writeNewFile(downloads(), u"x"_qs, u"png"_qs, "new");
        QVERIFY(saved);
        QCOMPARE(*saved, downloads() + u"/x-3.png"_qs);
        QCOMPARE(fileBytes(*saved), QByteArray("new"));
        QCOMPARE(fileBytes(downloads() + u"/x.png"_qs), QByteArray("mine"));
        QCOMPARE(fileBytes(downloads() + u"/x-2.png"_qs), QByteArray("mine"));

        // With all 99 numbered names taken the name gets six random hex digits.
        for (int n = 3; n <= 99; ++n)
            touch(downloads() + u"/x-%1.png"_qs.arg(n));
        const auto random
            = WidgetImageDownloader::writeNewFile(downloads(), u"x"_qs, u"png"_qs, "new");
        QVERIFY(random);
        QVERIFY2(QRegularExpression(u"/x-[0-9A-F]{6}\\.png$"_qs).match(*random).hasMatch(),
                 qPrintable(*random));
        // Nothing is left behind but the saved files.
        QCOMPARE(QDir(downloads()).entryList(QDir::Files | QDir::Hidden).size(), 100);
    }

    void savesFromTheNetworkThenFromTheCache()
    {
        m_server.route(u"/photos/sunset.png"_qs, FixtureResponse::text(picture(), "image/png"));
        const QUrl image = m_server.url(u"/photos/sunset.png"_qs);

        const auto first = save(image, u"lensfan-Sunset"_qs);
        QVERIFY2(first, first ? "" : qPrintable(first.error().message()));
        QCOMPARE(*first, downloads() + u"/lensfan-Sunset.png"_qs);
        QCOMPARE(fileBytes(*first), picture());
        QCOMPARE(m_revealer.revealed, QStringList {*first});

        const auto second = save(image, u"lensfan-Sunset"_qs);
        QVERIFY(second);
        QCOMPARE(*second, downloads() + u"/lensfan-Sunset-2.png"_qs);
        QCOMPARE(m_server.requestCount(u"/photos/sunset.png"_qs), 1); // the media cache had it
    }

    void failuresWriteNothing()
    {
        m_server.route(u"/page.jpg"_qs, FixtureResponse::text("<html>login</html>", "image/jpeg"));
        m_server.route(u"/missing.jpg"_qs, FixtureResponse::text("", "text/plain", 404));

        const auto page = save(m_server.url(u"/page.jpg"_qs), u"photo"_qs);
        QVERIFY(!page);
        QCOMPARE(page.error().code(), WidgetError::Code::NotAnImage);
        const auto missing = save(m_server.url(u"/missing.jpg"_qs), u"photo"_qs);
        QCOMPARE(missing.error().code(), WidgetError::Code::BadServerResponse);
        const auto local = save(QUrl(u"file:///etc/passwd"_qs), u"photo"_qs);
        QCOMPARE(local.error().code(), WidgetError::Code::UnsupportedURL);

        QVERIFY(QDir(downloads()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(m_revealer.revealed.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWidgetImageDownloader)
#include "tst_widgetimagedownloader.moc"
