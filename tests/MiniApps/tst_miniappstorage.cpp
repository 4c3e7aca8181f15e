/*
 * Checks how a mini-app's key and value pairs are kept in one JSON file per app id. The tests
 * change pairs through MiniAppStorage, then look at the file's bytes directly or open a second
 * storage on the same id, so that memory and disk are compared separately. They cover the file's
 * form and name, files that cannot be read, and changes that are refused. A new Sandbox surrounds
 * every test and table row, and the tests count on finding no stored files at their start.
 */
#include "MiniAppTestSupport.h"
#include "MiniApps/MiniAppStorage.h"
#include "UnwritableFolder.h"

#include <QTest>

using namespace MiniAppTest;

class TestMiniAppStorage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Sandbox> m_sandbox;

    // Reads the disk, not a storage's memory. Bytes that are not a JSON object come out as an
    // empty object, so comparing with a filled one fails.
    static QJsonObject fileObject(const QString &appId)
    {
        return QJsonDocument::fromJson(readFile(MiniAppStorage::filePathFor(appId))).object();
    }
    static QStringList asideFiles()
    {
        return QDir(AppPaths::miniAppStorageDirectory())
            .entryList({QStringLiteral("*.unreadable-*")}, QDir::Files);
    }

private Q_SLOTS:
    void init() { m_sandbox = std::make_unique<Sandbox>(); }
    // Ends the old sandbox before init builds the next; assigning over it there would construct
    // the new one while the old still existed.
    void cleanup() { m_sandbox.reset(); }

    void changesRoundTripThroughTheFile()
    {
        const QString id = QStringLiteral("app.test.notes");
        QVERIFY(!QFile::exists(MiniAppStorage::filePathFor(id)));
        {
            MiniAppStorage storage(id);
            QVERIFY(storage.values().isEmpty());
            storage.set(QStringLiteral("a"), QStringLiteral("1"));
            // The storage is still open here, so this shows that set writes at once and does not
            // wait for the destructor.
            QCOMPARE(fileObject(id), (QJsonObject {{"a", "1"}}));
            // Non-Latin letters, a slash and quotes have to survive JSON's encoding and escaping
            // in both directions.
            storage.set(QStringLiteral("b"), QStringLiteral("два / \"2\""));
            storage.set(QString(), QString()); // an empty key and value are kept too
            storage.remove(QStringLiteral("a"));
        }
        // Written compactly, owner-only.
        const QByteArray bytes = readFile(MiniAppStorage::filePathFor(id));
        QVERIFY(!bytes.contains('\n'));
        // Looks for a quote, a colon and a space, the spacing that indented JSON puts after a key.
        QVERIFY(!bytes.contains("\": "));
        QCOMPARE(modeOf(MiniAppStorage::filePathFor(id)), mode_t(0600));

        MiniAppStorage reread(id);
        QCOMPARE(reread.values(),
                 (QMap<QString, QString> {{"b", QStringLiteral("два / \"2\"")}, {"", ""}}));
        // A removed key gives no value at all, while the empty key below gives an empty text;
        // callers can tell the two apart.
        QCOMPARE(reread.value(QStringLiteral("a")), std::nullopt);
        QCOMPARE(reread.value(QString()), QString());
    }

    void removeOfAnAbsentKeyStillWritesTheFile()
    {
        MiniAppStorage storage(QStringLiteral("app.test.notes"));
        // There was no file and no such key, yet the removal still leaves an empty object on disk.
        storage.remove(QStringLiteral("nothing"));
        QCOMPARE(readFile(storage.filePath()), QByteArray("{}"));
    }

    void idsMapToOneFileName_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << "app.test.notes"
                               << "app.test.notes.json";
        // Slashes become underscores and the dots stay, so the id makes one file name and cannot
        // climb out of the storage folder.
        QTest::newRow("slashes") << "a/b/../c"
                                 << "a_b_.._c.json";
        QTest::newRow("trimmed") << "  app.x \n"
                                 << "app.x.json";
    }
    void idsMapToOneFileName()
    {
        QFETCH(QString, id);
        QFETCH(QString, fileName);
        QCOMPARE(MiniAppStorage::filePathFor(id),
                 AppPaths::miniAppStorageDirectory() + QLatin1Char('/') + fileName);
    }

    // A file that does not hold an object of texts starts the app empty, and is moved aside
    // before the next change writes a new file, so nothing stored is overwritten.
    void unreadableFilesAreMovedAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // One value that is not a text spoils the whole file: the valid pair "a" is not picked out
        // of it.
        QTest::newRow("number value") << QByteArray(R"({"a":"1","n":2})");
        QTest::newRow("array") << QByteArray(R"(["a"])");
        QTest::newRow("truncated") << QByteArray("{\"a\":\"1");
        // Well-formed JSON apart from the byte 0xff, which cannot occur in UTF-8.
        QTest::newRow("not UTF-8") << QByteArray("{\"a\":\"\xff\"}");
    }
    void unreadableFilesAreMovedAside()
    {
        QFETCH(QByteArray, bytes);
        const QString id = QStringLiteral("app.test.notes");
        QVERIFY(writeFile(MiniAppStorage::filePathFor(id), bytes));
        // Opened after the bytes are in place, so that it meets the unreadable file.
        MiniAppStorage storage(id);
        QVERIFY(storage.values().isEmpty());
        storage.set(QStringLiteral("x"), QStringLiteral("y"));
        QCOMPARE(fileObject(id), (QJsonObject {{"x", "y"}}));
        const QStringList aside = asideFiles();
        QCOMPARE(aside.size(), 1);
        // The file set aside holds the same bytes as before, so its content can still be
        // recovered.
        QCOMPARE(readFile(AppPaths::miniAppStorageDirectory() + QLatin1Char('/') + aside.first()),
                 bytes);
    }

    // A change that is not kept (the file could not hold it, or the disk refused it) is
    // reported, and the pairs in memory and on disk stay as they were, all of them readable at
    // the next open.
    void changesThatAreNotKeptLeaveEverythingAsItWas_data()
    {
        QTest::addColumn<qsizetype>("valueSize");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("error");
        // the file holds {"note":"tea","big":"…"}: 23 bytes besides the value
        QTest::newRow("just fits the file")
            << qsizetype(MiniAppStorage::MaxFileBytes - 23) << false << QString();
        // One byte more than the row above: 23 bytes around a value of the limit less 22 make the
        // limit plus one. A file of exactly the limit is still accepted.
        QTest::newRow("larger than the file may be")
            << qsizetype(MiniAppStorage::MaxFileBytes - 22) << false
            << "Storage is full: an app may store up to 16 MiB";
        QTest::newRow("17 MiB") << qsizetype(17 * 1024 * 1024) << false
                                << "Storage is full: an app may store up to 16 MiB";
        // Three characters fit easily, so the refusal can come from the folder alone.
        QTest::newRow("read-only folder") << qsizetype(3) << true << "Storage could not be saved";
    }
    void changesThatAreNotKeptLeaveEverythingAsItWas()
    {
        QFETCH(qsizetype, valueSize);
        QFETCH(bool, readOnly);
        QFETCH(QString, error);
        const QString id = QStringLiteral("app.test.notes");
        MiniAppStorage storage(id);
        QCOMPARE(storage.set(QStringLiteral("note"), QStringLiteral("tea")), std::nullopt);
        QCOMPARE(storage.set(QStringLiteral("big"), QStringLiteral("old")), std::nullopt);

        // One byte per character in UTF-8 and nothing to escape, so the value's length is also its
        // size in the file.
        const QString value(valueSize, QLatin1Char('v'));
        std::optional<QString> refused;
        {
            // The inner block ends the unwritable state before the storage is opened again below.
            std::optional<UnwritableFolder> unwritable;
            if (readOnly)
                unwritable.emplace(AppPaths::miniAppStorageDirectory());
            refused = storage.set(QStringLiteral("big"), value);
            // A removal has to write the file too, so it fails with the same message as the set.
            if (readOnly)
                QCOMPARE(storage.remove(QStringLiteral("note")), refused);
        }
        QCOMPARE(refused.value_or(QString()), error);
        // The refused removal counts as well: "note" is still expected in the read-only row.
        const QMap<QString, QString> expected = error.isEmpty()
            ? QMap<QString, QString> {{"note", "tea"}, {"big", value}}
            : QMap<QString, QString> {{"note", "tea"}, {"big", "old"}};
        QVERIFY(storage.values() == expected);
        // A second storage reads the file afresh, which shows that disk and memory agree; in the
        // first row it also reads back a file of the largest size.
        QVERIFY(MiniAppStorage(id).values() == expected);
        QVERIFY(asideFiles().isEmpty());
    }

    void anySpacingAndEscapedSlashesRead()
    {
        const QString id = QStringLiteral("app.test.notes");
        // Valid JSON in a form the storage does not write itself: line breaks, a space before the
        // colon and \/ for a slash. Opening must accept it and not treat it as unreadable.
        QVERIFY(writeFile(MiniAppStorage::filePathFor(id), "{\n  \"path\" : \"a\\/b\"\n}\n"));
        QCOMPARE(MiniAppStorage(id).value(QStringLiteral("path")), QStringLiteral("a/b"));
        QVERIFY(asideFiles().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMiniAppStorage)
#include "tst_miniappstorage.moc"
