/*
 * Exercises a store of remembered facts, each a subject, predicate and value with a confidence and
 * a validity period, kept in a JSON file. A test either leaves its file missing or plants one,
 * opens a store on it, calls remember, and then checks two sides: what the store answers and what
 * the file holds, decoded or compared byte for byte. Checking the file matters because retired
 * facts stay there as history but no longer show among the active ones. The tests share a
 * temporary folder and a counter that gives each file its own path, so they need no particular
 * order.
 */
#include "Agent/Records/FactStore.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/JsonCoding.h"
#include "UnwritableFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// The texts end in Z, which makes the parsed time UTC. Text that does not parse gives an invalid
// QDateTime rather than an error.
QDateTime utc(const char *text)
{
    return QDateTime::fromString(QLatin1String(text), Qt::ISODate);
}

// A file that cannot be opened reads as empty, so an empty result does not tell a missing file
// from an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder macro has to expand to a string literal, since the compiler joins it with the path
// that follows.
QByteArray fixture()
{
    return readAll(QStringLiteral(BRIMLET_FIXTURES_DIR "/agent/facts.json"));
}

// Builds a record directly, without the normalising that remember does, so a test can plant a
// subject such as "Work Hours" as it stands. The value follows from the subject: "b" reads "b is
// v-b". Leaving out validTo makes the fact active.
AgentFact fact(const QString &subject, double confidence, const QDateTime &updatedAt,
               std::optional<QDateTime> validTo = std::nullopt)
{
    return AgentFact {QUuid::createUuid(), subject,   u"is"_qs, u"v-"_qs + subject,
                      confidence,          updatedAt, validTo,  AgentFactSource::Explicit,
                      std::nullopt,        updatedAt};
}

} // namespace

class TestFactStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_counter = 0;
    // The counter goes up before use, so the paths run f1/facts.json, f2/facts.json and so on. The
    // subfolder is not made here; it comes into being with the first write.
    QString freshPath()
    {
        return m_dir.filePath(QStringLiteral("f%1/facts.json").arg(++m_counter));
    }
    // Writes the facts past the store, in the given order, so a file can hold what remember would
    // not produce, such as two active twins.
    QString storeWith(const QList<AgentFact> &facts)
    {
        const QString path = freshPath();
        AtomicFile::write(path, JsonCoding::pretty(FactStoreSnapshot {facts}.toJson()));
        return path;
    }

private Q_SLOTS:
    // Decoding and encoding again must give the fixture's exact bytes, so the fixture has to be
    // kept in the encoder's own layout, and a change to key order or indentation shows up here.
    void fileRoundTripIsByteStable()
    {
        const QByteArray golden = fixture();
        const Expected<FactStoreSnapshot, QString> decoded = FactStoreSnapshot::decode(golden);
        QVERIFY2(decoded, decoded ? "" : qPrintable(decoded.error()));
        QCOMPARE(decoded->facts.size(), 2);
        const AgentFact &retired = decoded->facts[0];
        QCOMPARE(retired.subject, u"work_hours"_qs);
        QCOMPARE(retired.confidence, 0.95);
        QCOMPARE(retired.validTo, utc("2026-03-03T12:00:00Z"));
        // The raw utterance keeps its outer spaces, unlike the subject, predicate and value, which
        // remember trims.
        QCOMPARE(retired.rawUtterance, u"  I work until 18:00 "_qs);
        QCOMPARE(decoded->facts[1].source, AgentFactSource::ImportSource);
        QVERIFY(decoded->facts[1].isActive() && !decoded->facts[1].rawUtterance);
        QCOMPARE(decoded->encode(), golden);
    }

    void rememberNormalisesAndRetires()
    {
        const QString path = freshPath();
        FactStore store(path);
        QVERIFY(store.listActive(0).isEmpty());
        QVERIFY(store.promptLines(8).isEmpty());
        QVERIFY(!QFile::exists(path)); // nothing is written until something is remembered

        const QDateTime t = utc("2026-03-02T09:00:00Z");
        const auto first = store.remember(u"  Work Hours "_qs, u"Is"_qs, u" until 18:00"_qs, 0.95,
                                          AgentFactSource::Explicit, u" I work until 6 "_qs, t);
        QVERIFY(first);
        QCOMPARE(first->subject, u"work_hours"_qs);
        QCOMPARE(first->predicate, u"is"_qs);
        QCOMPARE(first->value, u"until 18:00"_qs);
        QCOMPARE(first->confidence, 0.95);
        QCOMPARE(first->validFrom, t);
        QCOMPARE(first->updatedAt, t);
        QVERIFY(first->isActive());
        QCOMPARE(first->rawUtterance, u" I work until 6 "_qs);

        const QDateTime t2 = t.addDays(1);
        // Different spelling, same key: "work hours" and "IS" normalise to work_hours and is, so
        // this call retires the first fact. The confidence of 1.5 is brought down to 1.0 rather
        // than refused.
        const auto second = store.remember(u"work hours"_qs, u"IS"_qs, u"until 19:00"_qs, 1.5,
                                           AgentFactSource::Explicit, std::nullopt, t2);
        QVERIFY(second);
        QCOMPARE(second->confidence, 1.0);
        QCOMPARE(store.listActive(0.7), QList<AgentFact> {*second});
        QCOMPARE(store.promptLines(8), QStringList {u"work_hours is until 19:00"_qs});

        // the file keeps the retired fact as history
        FactStore reread(path);
        const QList<AgentFact> all = reread.listActive(0);
        QCOMPARE(all, QList<AgentFact> {*second});
        const QList<AgentFact> onDisk = FactStoreSnapshot::decode(readAll(path))->facts;
        QCOMPARE(onDisk.size(), 2);
        // Retiring sets the end date and the update time to the moment of the replacement, t2, and
        // leaves validFrom at t.
        QCOMPARE(onDisk[0].validTo, t2);
        QCOMPARE(onDisk[0].updatedAt, t2);
        QCOMPARE(onDisk[0].validFrom, t);
    }

    // Twins are matched by normalised subject and predicate, so the hand-edited "Work Hours" is
    // retired along with work_hours. A fact that already ended keeps its old end date, and one
    // with another predicate stays active.
    void rememberRetiresEveryActiveTwin()
    {
        const QDateTime old = utc("2026-01-01T00:00:00Z");
        AgentFact handEdited = fact(u"Work Hours"_qs, 0.8, old);
        AgentFact normalised = fact(u"work_hours"_qs, 0.9, old);
        AgentFact alreadyRetired = fact(u"work_hours"_qs, 0.9, old, old);
        AgentFact otherPredicate = fact(u"work_hours"_qs, 0.9, old);
        otherPredicate.predicate = u"starts"_qs;
        FactStore store(storeWith({handEdited, normalised, alreadyRetired, otherPredicate}));

        const QDateTime now = utc("2026-03-03T12:00:00Z");
        QVERIFY(store.remember(u"work_hours"_qs, u"is"_qs, u"9-17"_qs, 0.9,
                               AgentFactSource::Explicit, std::nullopt, now));
        const QList<AgentFact> facts = FactStoreSnapshot::decode(readAll(store.filePath()))->facts;
        // The four planted facts keep their places and the new one is appended, which is why the
        // checks below can go by index.
        QCOMPARE(facts.size(), 5);
        QCOMPARE(facts[0].validTo, now);
        QCOMPARE(facts[1].validTo, now);
        QCOMPARE(facts[2].validTo, old); // left alone
        QVERIFY(facts[3].isActive());
        QVERIFY(facts[4].isActive());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("confidence");
        QTest::addColumn<QString>("error");

        // The threshold is 0.7, so 0.69 is the near miss. Whole numbers keep a decimal in the
        // message, as in 0.0 and -2.0.
        QTest::newRow("just below") << u"s"_qs << u"v"_qs << 0.69 << u"Confidence too low: 0.69"_qs;
        QTest::newRow("half") << u"s"_qs << u"v"_qs << 0.5 << u"Confidence too low: 0.5"_qs;
        QTest::newRow("zero") << u"s"_qs << u"v"_qs << 0.0 << u"Confidence too low: 0.0"_qs;
        QTest::newRow("negative whole")
            << u"s"_qs << u"v"_qs << -2.0 << u"Confidence too low: -2.0"_qs;
        // NaN compares false with every number, so a plain "less than 0.7" test would let it
        // through. This row holds the check to refusing it.
        QTest::newRow("not a number")
            << u"s"_qs << u"v"_qs << qQNaN() << u"Confidence too low: nan"_qs;
        // emptiness is checked first
        QTest::newRow("blank subject")
            << u"   "_qs << u"v"_qs << 0.1 << u"Subject and value are required"_qs;
        QTest::newRow("empty value")
            << u"s"_qs << u"\n"_qs << 0.9 << u"Subject and value are required"_qs;
    }

    void refusals()
    {
        QFETCH(QString, subject);
        QFETCH(QString, value);
        QFETCH(double, confidence);
        QFETCH(QString, error);

        // One fact is planted first, so that a refusal has file content and a list entry it could
        // wrongly disturb.
        const QString path = storeWith({fact(u"kept"_qs, 0.9, utc("2026-01-01T00:00:00Z"))});
        const QByteArray before = readAll(path);
        FactStore store(path);
        const auto result
            = store.remember(subject, u"is"_qs, value, confidence, AgentFactSource::Explicit,
                             std::nullopt, QDateTime::currentDateTimeUtc());
        QVERIFY(!result);
        QCOMPARE(result.error().description(), error);
        QCOMPARE(readAll(path), before);
        QCOMPARE(store.listActive(0).size(), 1);
    }

    // The threshold itself is accepted. An empty predicate is allowed too, and the prompt line
    // keeps the spaces on both sides of it, hence the two in "lang  ru".
    void acceptsTheThresholdAndAnEmptyPredicate()
    {
        FactStore store(freshPath());
        const auto accepted
            = store.remember(u"lang"_qs, u""_qs, u"ru"_qs, 0.7, AgentFactSource::Explicit,
                             std::nullopt, QDateTime::currentDateTimeUtc());
        QVERIFY(accepted);
        QCOMPARE(accepted->predicate, QString());
        QCOMPARE(store.promptLines(8), QStringList {u"lang  ru"_qs});
    }

    // Higher confidence comes first, then the later update: b at 0.9 leads although it is five
    // days old, and c beats a at 0.8 by one day. The limit cuts the sorted list, so 2 keeps b and
    // c, and 0 gives nothing.
    void listActiveOrderAndLimit()
    {
        const QDateTime today = utc("2026-03-03T08:00:00Z");
        const AgentFact yesterday08 = fact(u"a"_qs, 0.8, today.addDays(-1));
        const AgentFact top = fact(u"b"_qs, 0.9, today.addDays(-5));
        const AgentFact today08 = fact(u"c"_qs, 0.8, today);
        const AgentFact low = fact(u"d"_qs, 0.5, today);
        // activity is only the absence of an end date, even one in the future
        const AgentFact endsLater = fact(u"e"_qs, 0.99, today, today.addYears(1));
        FactStore store(storeWith({yesterday08, top, today08, low, endsLater}));

        QCOMPARE(store.listActive(0.7), (QList<AgentFact> {top, today08, yesterday08}));
        QCOMPARE(store.listActive(0.7, 2), (QList<AgentFact> {top, today08}));
        QVERIFY(store.listActive(0.7, 0).isEmpty());
        // A minimum of 0 lets d in at 0.5, but e stays out despite its 0.99 because it has an end
        // date.
        QCOMPARE(store.listActive(0).size(), 4);
        QCOMPARE(store.promptLines(1), QStringList {u"b is v-b"_qs});
    }

    // One fact with an unknown source makes the whole file unreadable: the store starts empty,
    // and the original stays as it is until the next remember moves it aside.
    void damagedFileIsUnreadableAsAWhole()
    {
        QByteArray content = fixture();
        // Only the second fact in the fixture has this source, so the problem reported below must
        // point at facts[1].
        content.replace("\"import\"", "\"manual\"");
        const QString path = freshPath();
        QVERIFY(AtomicFile::write(path, content));

        FactStore store(path);
        QCOMPARE(store.loadReport().status, AgentStoreLoadReport::Status::Unreadable);
        QVERIFY2(store.loadReport().problem.startsWith(u"facts[1].source"_qs),
                 qPrintable(store.loadReport().problem));
        QVERIFY(store.listActive(0).isEmpty());
        // Opening a damaged file must not write to it.
        QCOMPARE(readAll(path), content);

        QVERIFY(store.remember(u"x"_qs, u"is"_qs, u"y"_qs, 0.9, AgentFactSource::Explicit,
                               std::nullopt, QDateTime::currentDateTimeUtc()));
        // The report is read again after remember, since the move aside happens during that call
        // and not at load.
        const QString aside = store.loadReport().movedAsidePath;
        QCOMPARE(readAll(aside), content);
        FactStore reread(path);
        QCOMPARE(reread.loadReport().status, AgentStoreLoadReport::Status::Loaded);
        QCOMPARE(reread.listActive(0).size(), 1);
    }

    // A fact the file cannot take is neither stored nor retires the one it would replace.
    void failedWriteRemembersNothing()
    {
        const QDateTime t = utc("2026-03-02T09:00:00Z");
        const AgentFact kept = fact(u"work_hours"_qs, 0.9, t);
        const QString path = storeWith({kept});
        const QByteArray before = readAll(path);
        FactStore store(path);
        {
            // The folder refuses writes only while this object lives, so the block has to end
            // before the later remember that is expected to succeed.
            const UnwritableFolder readOnly(QFileInfo(path).absolutePath());
            const auto result
                = store.remember(u"work_hours"_qs, u"is"_qs, u"9-17"_qs, 0.9,
                                 AgentFactSource::Explicit, std::nullopt, t.addDays(1));
            QVERIFY(!result);
            QCOMPARE(result.error().kind, FactStoreError::Kind::SaveFailed);
            QVERIFY(result.error().description().startsWith(u"Could not save: "_qs));
        }
        QCOMPARE(store.listActive(0), QList<AgentFact> {kept});
        QCOMPARE(readAll(path), before);

        // the next save writes the kept fact as it was and the new one, in the file's own form
        const auto next = store.remember(u"name"_qs, u"is"_qs, u"Ann \"A.\""_qs, 0.8,
                                         AgentFactSource::Explicit, u"я Аня"_qs, t.addDays(2));
        QVERIFY(next);
        // The quotes in the value and the Cyrillic utterance put the encoder's escaping to the
        // test: the file must decode to the same facts and match the pretty form byte for byte.
        const Expected<FactStoreSnapshot, QString> written
            = FactStoreSnapshot::decode(readAll(path));
        QVERIFY(written);
        QCOMPARE(written->facts, (QList<AgentFact> {kept, *next}));
        QCOMPARE(readAll(path), JsonCoding::pretty(written->toJson()));
    }

    // Four threads store 25 facts each under distinct subjects, s0-0 to s3-24. No fact retires
    // another, so anything short of 100 is a lost update.
    void concurrentRemembersLoseNothing()
    {
        const QString path = freshPath();
        FactStore store(path);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int w = 0; w < 4; ++w) {
            // The thread number is captured by value because the loop goes on changing it, while
            // the store is shared by reference and has to outlive the threads.
            threads.emplace_back(QThread::create([&store, w] {
                for (int i = 0; i < 25; ++i)
                    store.remember(QStringLiteral("s%1-%2").arg(w).arg(i), u"is"_qs, u"v"_qs, 0.9,
                                   AgentFactSource::Explicit, std::nullopt,
                                   QDateTime::currentDateTimeUtc());
            }));
            threads.back()->start();
        }
        for (auto &thread : threads)
            QVERIFY(thread->wait(60000));
        // A new store reads the file, so the count covers what was saved and not just what the
        // first store holds in memory.
        QCOMPARE(FactStore(path).listActive(0).size(), 100);
    }
};

QTEST_GUILESS_MAIN(TestFactStore)
#include "tst_factstore.moc"
