/*
 * Tests a history store against a real JSON file in a temporary folder: loading, salvaging damaged
 * content, trimming, deleting, clearing, background and failed writes, and last the grouping of
 * entries into sessions. A test changes the store, or lays down bytes first, and then compares the
 * entries in memory with the file, read through helpers that bypass the store. The rewrite tests
 * compare the file with HistoryFileWriter's encoding of every entry, so stale bytes copied from an
 * earlier file show up as a difference. Folder and fake clock are made anew for each test and data
 * row.
 */
#include "FakeClock.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/JsonCoding.h"
#include "Platform/Process/AppEvents.h"
#include "Storage/HistoryFileWriter.h"
#include "Storage/HistorySessionGrouping.h"
#include "Storage/HistoryStore.h"
#include "UnwritableFolder.h"
#include "Widgets/Payloads/WidgetCardModel.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Built through the card model, so it is already in the form the model writes and comes back from
// a load unchanged. That lets the tests compare it exactly.
const QJsonObject WeatherCard
    = WidgetCardModel(WeatherPayload {
                          .city = "Oslo",
                          .latitude = 59.91,
                          .longitude = 10.75,
                          .temperatureC = 3.5,
                          .weatherCode = 3,
                          .summary = "Overcast",
                          .fetchedAt = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC),
                      })
          .toJson();

// The default session is evaluated at each call, so entries made without one each belong to a
// session of their own. No date is passed in: it comes from the fake clock, as the first append
// test checks.
HistoryEntry entry(const QString &question, const QUuid &session = QUuid::createUuid(),
                   const std::optional<QJsonObject> &card = std::nullopt)
{
    return HistoryEntry::make(question, QStringLiteral("Answer to ") + question,
                              {{QStringLiteral("Yr"), QStringLiteral("https://yr.no")}}, card,
                              session);
}

// A well-formed entry in its file form, for tests that then break or replace a single member.
QJsonObject coded(const QString &question)
{
    return entry(question).toJson();
}

} // namespace

class TestHistoryStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // The tests read the current time from this clock, so the dates they expect are exact rather
    // than close.
    std::unique_ptr<ScopedFakeClock> m_clock;

    QString path() const { return m_dir->filePath(QStringLiteral("history.json")); }

    // QVERIFY returns only from this helper, so a failed open marks the test as failed but does
    // not stop the caller. The bytes reach the disk when the QFile is destroyed at the end of the
    // scope.
    void writeFile(const QByteArray &bytes)
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void writeEntries(const QJsonArray &array)
    {
        writeFile(QJsonDocument(array).toJson(QJsonDocument::Compact));
    }

    // A missing file and an empty one both give no bytes here. Tests that must tell them apart ask
    // QFile::exists as well.
    QByteArray fileBytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Bytes that are not a JSON array give an empty array, so callers check the size or the
    // contents and not merely that something was parsed.
    QJsonArray fileArray() const { return QJsonDocument::fromJson(fileBytes()).array(); }
    // Whether the file is byte for byte what encoding every entry gives.
    bool holdsTheFullEncodingOf(const HistoryStore &store) const
    {
        // This call encodes from memory alone and is given no earlier file to copy from, which
        // makes it the reference for what a rewrite should leave behind.
        const QByteArray expected = HistoryFileWriter::write(store.entries());
        const QByteArray actual = fileBytes();
        if (actual == expected)
            return true;
        // If one text is the beginning of the other, this stops at the end of the shorter one, and
        // the warning shows nothing for that side.
        qsizetype at = 0;
        while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
            ++at;
        qWarning() << "differs at byte" << at << actual.mid(at, 60) << "| expected"
                   << expected.mid(at, 60);
        return false;
    }
    // Matches by prefix only, so the tests do not depend on how the rest of the name is formed.
    QStringList asideFiles() const
    {
        return QDir(m_dir->path())
            .entryList({QStringLiteral("history.json.unreadable-*")}, QDir::Files);
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and again for each data row. Assigning m_dir
    // destroys the previous QTemporaryDir, which removes its folder.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_clock = std::make_unique<ScopedFakeClock>();
    }

    // Without this, the next init would construct a second fake clock while the first was still
    // alive, and destroy the first only afterwards.
    void cleanup() { m_clock.reset(); }

    void firstAppendCreatesTheFileInItsForm()
    {
        HistoryStore store(path());
        QVERIFY(store.entries().isEmpty());
        // Opening a store on a path with no file must not create one; only a write does.
        QVERIFY(!QFile::exists(path()));

        const QUuid session = QUuid::createUuid();
        const HistoryEntry first = entry(QStringLiteral("Weather in Oslo?"), session, WeatherCard);
        QVERIFY(store.append(first));

        const QJsonArray array = fileArray();
        QCOMPARE(array.size(), 1);
        const QJsonObject object = array.first().toObject();
        // QJsonObject returns its keys sorted, so the list is alphabetical. The widget key is
        // there because this entry has a card; entries without one leave it out.
        QCOMPARE(
            object.keys(),
            QStringList({"answer", "date", "id", "question", "sessionId", "sources", "widget"}));
        QCOMPARE(object.value("id").toString(), first.id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(object.value("sessionId").toString(),
                 session.toString(QUuid::WithoutBraces).toUpper());
        // 2026-03-02T09:00:00Z in seconds since 2001.
        QCOMPARE(object.value("date").toDouble(), 794134800.0);
        QCOMPARE(object.value("sources").toArray(),
                 QJsonArray({QJsonObject {{"title", "Yr"}, {"url", "https://yr.no"}}}));
        QCOMPARE(object.value("widget").toObject(), WeatherCard);
        // The file is one compact line: line breaks inside texts are written as escapes, so a raw
        // one could only come from indentation.
        QVERIFY(!fileBytes().contains('\n'));

        QCOMPARE(HistoryStore(path()).entries(), QList<HistoryEntry> {first});
    }

    void emptyFilesLoadEmptyAndStayUntouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Zero bytes are not valid JSON, yet they count as an empty history and not as a damaged
        // file, so nothing is moved aside.
        QTest::newRow("zero bytes") << QByteArray();
        QTest::newRow("empty array") << QByteArray("[]");
    }

    void emptyFilesLoadEmptyAndStayUntouched()
    {
        QFETCH(QByteArray, content);
        writeFile(content);
        QVERIFY(HistoryStore(path()).entries().isEmpty());
        QCOMPARE(fileBytes(), content);
        QVERIFY(asideFiles().isEmpty());
    }

    // The limit applies when an entry is appended, not when a file is loaded, so merely opening a
    // long file loses nothing.
    void longFilesLoadWholeAndAppendTrims()
    {
        QJsonArray array;
        for (int i = 0; i < 600; ++i)
            array.append(coded(QString::number(i)));
        writeEntries(array);
        const QByteArray before = fileBytes();

        HistoryStore store(path());
        QCOMPARE(store.entries().size(), 600);
        QCOMPARE(store.entries().first().question, QStringLiteral("0"));
        QCOMPARE(fileBytes(), before);

        // 600 loaded entries and the new one make 601. Trimming to 500 drops the oldest 101,
        // numbered 0 to 100, so entry 101 becomes the first.
        store.append(entry(QStringLiteral("new")));
        QCOMPARE(store.entries().size(), 500);
        QCOMPARE(store.entries().first().question, QStringLiteral("101"));
        QCOMPARE(store.entries().last().question, QStringLiteral("new"));
        QCOMPARE(fileArray().size(), 500);
    }

    void olderEntriesGetDefaults()
    {
        // The null identifier and the missing session, date and sources are the gaps to be filled:
        // a new identifier, the session set to that identifier, the clock's time and an empty
        // list.
        writeEntries({QJsonObject {{"question", "q"}, {"answer", "a"}, {"id", QJsonValue::Null}}});
        const HistoryStore store(path());
        QCOMPARE(store.entries().size(), 1);
        const HistoryEntry loaded = store.entries().first();
        QVERIFY(!loaded.id.isNull());
        QCOMPARE(loaded.sessionId, loaded.id);
        QCOMPARE(loaded.date, m_clock->now());
        QVERIFY(loaded.sources.isEmpty());
        // Defaults live in memory only until the next write.
        QVERIFY(!fileBytes().contains("sessionId"));
        // Each load makes up its own identifier for such an entry, so it is not stable between
        // stores until a write has put it in the file.
        QVERIFY(HistoryStore(path()).entries().first().id != loaded.id);
    }

    // Four forms of card that cannot be read: null, an unknown kind, two kinds at once, and a
    // known kind with an incomplete payload. Each costs the entry its card and nothing else.
    void unreadableCardsAreDroppedNotTheEntry()
    {
        QJsonArray array;
        QJsonObject nullCard = coded(QStringLiteral("null"));
        nullCard.insert("widget", QJsonValue::Null);
        QJsonObject unknownKind = coded(QStringLiteral("unknown"));
        unknownKind.insert("widget",
                           QJsonObject {{"horoscope", QJsonObject {{"_0", QJsonObject()}}}});
        QJsonObject twoKeys = coded(QStringLiteral("two"));
        twoKeys.insert(
            "widget",
            QJsonObject {{"fx", QJsonObject {{"_0", 1}}}, {"news", QJsonObject {{"_0", 1}}}});
        QJsonObject badPayload = coded(QStringLiteral("bad payload"));
        badPayload.insert(
            "widget",
            QJsonObject {{"weather", QJsonObject {{"_0", QJsonObject {{"city", "Oslo"}}}}}});
        QJsonObject good = entry(QStringLiteral("good"), QUuid::createUuid(), WeatherCard).toJson();
        array << nullCard << unknownKind << twoKeys << badPayload << good;
        writeEntries(array);
        const QByteArray before = fileBytes();

        HistoryStore store(path());
        QCOMPARE(store.entries().size(), 5);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(store.entries().at(i).widget, std::nullopt);
        QCOMPARE(store.entries().at(4).widget, WeatherCard);
        // Dropping a card is no reason to rewrite, unlike a damaged entry. The file keeps the
        // unreadable cards until the next change is saved, and the append below then writes those
        // entries without them.
        QCOMPARE(fileBytes(), before);

        store.append(entry(QStringLiteral("next")));
        const QJsonArray after = fileArray();
        QVERIFY(!after.at(0).toObject().contains("widget"));
        QVERIFY(!after.at(3).toObject().contains("widget"));
        QCOMPARE(after.at(4).toObject().value("widget").toObject(), WeatherCard);
    }

    void damagedEntriesAreSalvagedWithTheirCards()
    {
        // One readable entry among four: it keeps its card, and the original file is kept aside.
        const HistoryEntry survivor
            = entry(QStringLiteral("kept"), QUuid::createUuid(), WeatherCard);
        QJsonObject badId = coded(QStringLiteral("bad id"));
        badId.insert("id", "not-a-uuid");
        QJsonObject noAnswer = coded(QStringLiteral("no answer"));
        noAnswer.remove("answer");
        QJsonObject badSource = coded(QStringLiteral("bad source"));
        badSource.insert("sources", QJsonArray {QJsonObject {{"title", "x"}}});
        // Three broken objects and two bare values surround the survivor, so one of the six
        // elements reads.
        writeEntries({badId, survivor.toJson(), noAnswer, badSource, 42, "text"});
        const QByteArray original = fileBytes();

        HistoryStore store(path());
        QCOMPARE(store.entries(), QList<HistoryEntry> {survivor});
        // Loading has already rewritten the file with only the readable entry, before any change
        // is made to the store.
        QCOMPARE(fileArray(), QJsonArray {survivor.toJson()});
        const QStringList aside = asideFiles();
        QCOMPARE(aside.size(), 1);
        QFile kept(m_dir->filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), original);
    }

    void unreadableFilesAreMovedAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{\"question\": \"cut off");
        QTest::newRow("an object") << QByteArray("{\"entries\": []}");
        // Valid JSON and an array, but without a single readable entry. It is treated like a file
        // that does not parse, where one readable entry would have led to a salvage.
        QTest::newRow("nothing readable") << QByteArray("[{\"question\": 1}]");
    }

    void unreadableFilesAreMovedAside()
    {
        QFETCH(QByteArray, content);
        writeFile(content);
        HistoryStore store(path());
        QVERIFY(store.entries().isEmpty());
        // The file is moved and nothing is written in its place, so the path stays free until the
        // append below creates it again.
        QVERIFY(!QFile::exists(path()));
        QCOMPARE(asideFiles().size(), 1);

        QVERIFY(store.append(entry(QStringLiteral("fresh"))));
        QCOMPARE(fileArray().size(), 1);
    }

    void deletesAndClears()
    {
        const QUuid session = QUuid::createUuid();
        HistoryStore store(path());
        const HistoryEntry lead = entry(QStringLiteral("lead"), session);
        const HistoryEntry other = entry(QStringLiteral("other"));
        store.append(lead);
        store.append(other);
        store.append(entry(QStringLiteral("follow-up"), session));

        // With the file gone, whatever is found there afterwards must come from the next call.
        // Otherwise an old file could hide a write that was skipped.
        QFile::remove(path());
        QVERIFY(store.deleteEntry(QUuid::createUuid()));
        QCOMPARE(store.entries().size(), 3);
        QCOMPARE(fileArray().size(), 3); // rewritten even when nothing matched

        // The session holds the lead and the follow-up, which were not appended next to each
        // other; both go and the entry between them stays.
        QVERIFY(store.deleteSession(session));
        QCOMPARE(store.entries(), QList<HistoryEntry> {other});
        QVERIFY(store.deleteEntry(other.id));
        QVERIFY(store.entries().isEmpty());

        store.append(other);
        QVERIFY(store.clear());
        QCOMPARE(fileBytes(), QByteArray("[]"));
    }

    // --- rewrites --------------------------------------------------------------------------

    // A rewrite copies from the file the entries it holds as they are written and encodes the
    // rest: after any mix of changes the file is byte for byte the encoding of every entry,
    // whoever wrote the file the store read.
    void rewritesAreTheFullEncodingAfterAnyChange_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("written compact by another program") << QStringLiteral("compact");
        // Indented entries are not in the writer's own form, so none of them can be copied and the
        // first rewrite has to encode them all.
        QTest::newRow("written indented") << QStringLiteral("indented");
        QTest::newRow("appended one by one") << QStringLiteral("appends");
    }

    void rewritesAreTheFullEncodingAfterAnyChange()
    {
        QFETCH(QString, before);
        const QUuid session = QUuid::createUuid();
        QJsonArray full;
        {
            // This store is destroyed at the end of the block, before the tested one opens the
            // file. In the compact and indented rows it writes nothing, and the file is laid down
            // after the block.
            HistoryStore appender(path());
            for (int i = 0; i < HistoryStore::Limit; ++i) {
                HistoryEntry next = entry(QStringLiteral("Question «%1»\n").arg(i),
                                          i % 7 == 3 ? session : QUuid::createUuid(),
                                          i % 5 == 0 ? std::optional(WeatherCard) : std::nullopt);
                // Steps of 1001 ms give the dates varied fractions of a second: entry 250 is
                // 250.25 s after the clock's time and is written as 794135050.25.
                next.date = m_clock->now().addMSecs(i * 1001);
                full.append(next.toJson());
                if (before == QStringLiteral("appends"))
                    QVERIFY(appender.append(next));
            }
        }
        if (before != QStringLiteral("appends"))
            writeFile(QJsonDocument(full).toJson(before == QStringLiteral("compact")
                                                     ? QJsonDocument::Compact
                                                     : QJsonDocument::Indented));
        // settled, as a file from an earlier run is
        QTest::qSleep(60);

        HistoryStore store(path());
        QCOMPARE(store.entries().size(), HistoryStore::Limit);
        // The store is full, so this append also drops the oldest entry, question 0, and every
        // kept entry moves towards the start of the file.
        QVERIFY(store.append(entry(QStringLiteral("newest"), session, WeatherCard)));
        QCOMPARE(store.entries().first().question, QStringLiteral("Question «1»\n"));
        QVERIFY(holdsTheFullEncodingOf(store));
        // Index 250 is now question 251, which is not in the shared session as 251 % 7 is 6.
        // Deleting the session next removes 71 of the original entries, numbers 3, 10 and so on up
        // to 493, and the newest one. That leaves 427 entries and many short runs to copy.
        QVERIFY(store.deleteEntry(store.entries().at(250).id));
        QVERIFY(holdsTheFullEncodingOf(store));
        QVERIFY(store.deleteSession(session));
        QVERIFY(holdsTheFullEncodingOf(store));
        store.appendInBackground(entry(QStringLiteral("in the background")));
        // Asked for without waiting for the write before it, so two background writes follow each
        // other closely.
        store.appendInBackground(entry(QStringLiteral("and another"), QUuid(), WeatherCard));
        // The helpers read the file directly and do not wait for the writer thread, so the test
        // has to.
        HistoryStore::waitForWrites();
        QVERIFY(holdsTheFullEncodingOf(store));
        QVERIFY(store.deleteEntry(QUuid()));
        QVERIFY(holdsTheFullEncodingOf(store));
        QVERIFY(store.deleteEntry(store.entries().first().id));
        QVERIFY(store.deleteEntry(store.entries().last().id));
        QVERIFY(holdsTheFullEncodingOf(store));
        QCOMPARE(HistoryStore(path()).entries(), store.entries());
    }

    // A file that is not the one the store last wrote or read is never copied from: the next
    // rewrite encodes every entry.
    void aFileChangedBehindTheStoreIsEncodedWhole_data()
    {
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("change");
        for (const bool read : {false, true}) {
            // The test picks its branch by the first word of these texts, so a new row needs a new
            // first word and a branch; anything unmatched falls through to removing the file.
            for (const char *change : {"replaced, same length", "edited in place, times put back",
                                       "grown in place", "cut in place", "removed"}) {
                QTest::addRow("%s, %s", read ? "read" : "written", change)
                    << read << QString::fromLatin1(change);
            }
        }
    }

    void aFileChangedBehindTheStoreIsEncodedWhole()
    {
        QFETCH(bool, read);
        QFETCH(QString, change);
        QList<HistoryEntry> entries;
        for (int i = 0; i < 20; ++i)
            entries.append(entry(QStringLiteral("Question %1").arg(i)));
        // The store has to be constructed after the file exists in one case and before it in the
        // other. It is a QObject and cannot be copied, so it is built in place.
        std::optional<HistoryStore> store;
        if (read) {
            writeFile(HistoryFileWriter::write(entries));
            QTest::qSleep(60);
            store.emplace(path());
        } else {
            store.emplace(path());
            for (const HistoryEntry &next : std::as_const(entries))
                QVERIFY(store->append(next));
        }
        QVERIFY(holdsTheFullEncodingOf(*store));
        const QByteArray native = QFile::encodeName(path());
        const QByteArray written = fileBytes();
        // other bytes where the entries were
        const auto rewriteInPlace = [&](const QByteArray &bytes) {
            // Opened without O_TRUNC and written from the start, so it stays the same file with
            // the same inode; ftruncate then cuts off what is left of longer old contents.
            const int fd = ::open(native.constData(), O_WRONLY);
            QVERIFY(fd >= 0);
            QCOMPARE(::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0),
                     ssize_t(bytes.size()));
            QCOMPARE(::ftruncate(fd, bytes.size()), 0);
            ::close(fd);
        };
        if (change.startsWith(QStringLiteral("replaced"))) {
            // Both words have eight bytes, so the size and every entry's place stay the same and
            // only the contents differ. Copying by the remembered places would bring the changed
            // word into the next file.
            QVERIFY(AtomicFile::write(path(), QByteArray(written).replace("Question", "Qu3stion")));
        } else if (change.startsWith(QStringLiteral("edited"))) {
            // Taken before the edit, to have the old times to put back. The struct keyword is
            // needed because a function of the same name hides the type.
            struct stat info = {};
            QCOMPARE(::stat(native.constData(), &info), 0);
            QTest::qSleep(20); // a restore comes a while after the write, a tick of the clock
            rewriteInPlace(QByteArray(written).replace("Question", "Qu3stion"));
            const timespec times[2] = {info.st_atim, info.st_mtim};
            // This restores the access and modification times, but the call cannot set the status
            // change time, which the kernel moves to the present. With inode and length also
            // unchanged, that time is what still gives the edit away.
            QCOMPARE(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
        } else if (change.startsWith(QStringLiteral("grown"))) {
            // The word stands twice in each entry, in the question and in the answer, and the
            // lower-case key does not match. Twenty entries thus grow the file by 40 bytes, and
            // the cut below shortens it by 280.
            rewriteInPlace(QByteArray(written).replace("Question", "Questions"));
        } else if (change.startsWith(QStringLiteral("cut"))) {
            rewriteInPlace(QByteArray(written).replace("Question", "Q"));
        } else {
            QVERIFY(QFile::remove(path()));
        }
        // The checks inside the lambda return only from the lambda, so a failure there has to be
        // looked for here.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(store->append(entry(QStringLiteral("after the change"))));
        // The store's entries still hold the original word, so any bytes copied from the changed
        // file would differ from this encoding.
        QVERIFY(holdsTheFullEncodingOf(*store));
    }

    void clearAllTellsOtherHolders()
    {
        HistoryStore island(path());
        island.append(entry(QStringLiteral("a")));
        QSignalSpy cleared(&AppEvents::instance(), &AppEvents::historyDidClear);
        // Serves as the connection's context. Declared after the store, it is destroyed first and
        // ends the connection, so a later clear in another test cannot call the lambda with a
        // store that is gone.
        QObject listener;
        connect(&AppEvents::instance(), &AppEvents::historyDidClear, &listener,
                [&] { island.reload(); });

        // A static call that works on the file and does not touch the other store. That one
        // empties because the signal makes it reload, which has already happened when this
        // returns.
        QVERIFY(HistoryStore::clearAll(path()));
        QCOMPARE(cleared.size(), 1);
        QVERIFY(island.entries().isEmpty());
        QCOMPARE(fileBytes(), QByteArray("[]"));
    }

    void failedWritesKeepTheChangeInMemory()
    {
        // A regular file stands where the folder should be, so the write fails whatever the user's
        // permissions, even for root.
        QFile blocker(m_dir->filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        HistoryStore store(blocker.fileName() + QStringLiteral("/history.json"));
        QVERIFY(!store.append(entry(QStringLiteral("kept in memory"))));
        QCOMPARE(store.entries().size(), 1);
        QVERIFY(!store.lastWriteError().isEmpty());
    }

    void readOnlyFolderFailsTheWriteAndSaysWhy()
    {
        HistoryStore store(path());
        QVERIFY(store.append(entry(QStringLiteral("first"))));
        QCOMPARE(store.lastWriteError(), QString());
        {
            const UnwritableFolder readOnly(m_dir->path());
            QVERIFY(!store.append(entry(QStringLiteral("second"))));
            // "Permission denied", or as root "File too large"
            QVERIFY(!store.lastWriteError().isEmpty());
            QCOMPARE(store.entries().size(), 2); // shown until the program ends
            // The failed write must not damage the earlier file: it still holds the first entry
            // alone.
            QCOMPARE(fileArray().size(), 1); // the file keeps what it had
            // Hidden files are listed too, so a temporary file left by the failed write would show
            // up.
            QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList({"history.json"}));
        }
        QVERIFY(store.append(entry(QStringLiteral("third"))));
        QCOMPARE(store.lastWriteError(), QString());
        // The second entry existed only in memory until now. A save writes the whole list, so the
        // next one that succeeds brings it into the file as well.
        QCOMPARE(fileArray().size(), 3);
        QVERIFY(holdsTheFullEncodingOf(store));
    }

    // The file is written on the writer thread, in the order the writes were asked for, and a
    // reader of the file sees every write asked for before it.
    void backgroundAppendsAreWrittenInOrder()
    {
        HistoryStore store(path());
        QSignalSpy finished(&store, &HistoryStore::backgroundWriteFinished);
        store.appendInBackground(entry(QStringLiteral("first")));
        QCOMPARE(store.entries().size(), 1); // at once
        // A new store opened on the same path already sees the entry, although nobody waited for
        // the background write here.
        QCOMPARE(HistoryStore(path()).entries(), store.entries());

        store.appendInBackground(entry(QStringLiteral("second")));
        QVERIFY(HistoryStore::clearAll(path()));
        QCOMPARE(fileBytes(), QByteArray("[]")); // the clear came after the append
        // Runs the event loop while it waits, so signals queued for this thread can arrive. There
        // is one for each background append and none for the clear.
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QCOMPARE(finished.at(1).at(0).toBool(), true);
        QCOMPARE(store.lastWriteError(), QString());
    }

    void failedBackgroundWriteIsReported()
    {
        HistoryStore store(path());
        QSignalSpy finished(&store, &HistoryStore::backgroundWriteFinished);
        {
            const UnwritableFolder readOnly(m_dir->path());
            store.appendInBackground(entry(QStringLiteral("kept in memory")));
            // Waits inside the block, because the folder becomes writable again at its end and a
            // write tried only then could succeed.
            QVERIFY(finished.wait());
        }
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(!store.lastWriteError().isEmpty());
        QCOMPARE(store.entries().size(), 1);
        QVERIFY(!QFile::exists(path()));
    }

    // --- sessions --------------------------------------------------------------------------

    void groupsSessions()
    {
        const QDateTime t0 = m_clock->now();
        // Puts an entry a given number of minutes after the clock's time, so order depends on
        // these numbers and, where they are equal, on the place in the list.
        auto at = [&](const QString &q, const QUuid &session, int minutes) {
            HistoryEntry e = entry(q, session);
            e.date = t0.addSecs(minutes * 60);
            return e;
        };
        const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
        // Session a: given out of order, with two entries at the same minute.
        const QList<HistoryEntry> list {at("a2", a, 5), at("b1", b, 1), at("a1", a, 0),
                                        at("a3", a, 5), at("c1", c, 9), at("b2", b, 9)};
        // Groups come with the latest activity first: b and c end at minute 9 and a at minute 5.
        // Within a group the oldest entry leads, and a2 stays before a3 because it comes first in
        // the list.
        const QList<HistorySessionGroup> groups = HistorySessionGrouping::groups(list);
        QCOMPARE(groups.size(), 3);
        auto questions = [](const HistorySessionGroup &g) {
            QStringList q;
            for (const HistoryEntry &e : g.entries)
                q << e.question;
            return q;
        };
        // b and c end at the same minute: b appeared first.
        QCOMPARE(groups.at(0).sessionId, b);
        QCOMPARE(groups.at(1).sessionId, c);
        QCOMPARE(groups.at(2).sessionId, a);
        QCOMPARE(questions(groups.at(2)), QStringList({"a1", "a2", "a3"}));
        QCOMPARE(groups.at(2).lead().question, QStringLiteral("a1"));
        QCOMPARE(groups.at(2).followUps().size(), 2);
        QCOMPARE(groups.at(2).latestDate(), t0.addSecs(300));
        QCOMPARE(groups.at(1).followUps().size(), 0);
        QVERIFY(HistorySessionGrouping::groups({}).isEmpty());

        // Without their lead, the follow-ups stay one group.
        QList<HistoryEntry> withoutLead = list;
        // Index 2 is a1, the lead of session a. The next oldest entry, a2, takes its place, and
        // the group stays last since its latest date is unchanged.
        withoutLead.removeAt(2);
        const auto regrouped = HistorySessionGrouping::groups(withoutLead);
        QCOMPARE(regrouped.at(2).sessionId, a);
        QCOMPARE(regrouped.at(2).lead().question, QStringLiteral("a2"));
    }
};

// Runs the tests with a QCoreApplication and no GUI, which still provides the event loop that the
// waiting tests need.
QTEST_GUILESS_MAIN(TestHistoryStore)
#include "tst_historystore.moc"
