/*
 * Checks how mini apps are ordered and pinned, and what each operation writes to the saved
 * settings. MiniAppOrderStore is used through static functions that work on the sandbox's
 * Defaults, so the sandbox must exist before they are called; MiniAppPinStore is an object that is
 * handed the same Defaults. A spy on Defaults::changed shows not just the result but whether
 * anything was written.
 */
#include "MiniAppTestSupport.h"
#include "MiniApps/MiniAppOrderStore.h"
#include "MiniApps/MiniAppPinStore.h"

#include <QSignalSpy>
#include <QTest>

using namespace MiniAppTest;

namespace {

InstalledMiniApp app(const QString &id, const QString &name = {})
{
    InstalledMiniApp installed;
    installed.manifest.id = id;
    installed.manifest.name = name.isEmpty() ? id : name;
    installed.manifest.version = QStringLiteral("1");
    installed.directoryPath = QStringLiteral("/apps/") + id;
    return installed;
}

QStringList idsOf(const QList<InstalledMiniApp> &apps)
{
    QStringList ids;
    for (const InstalledMiniApp &a : apps)
        ids.append(a.id());
    return ids;
}

// The id that goes first among apps without a saved place.
const QString Radio = MiniAppOrderStore::RadioAppId;

} // namespace

class TestMiniAppOrder : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Sandbox> m_sandbox;
    Defaults &defaults() { return m_sandbox->defaults(); }

private Q_SLOTS:
    // Runs before each data row too, so an order saved by one row is gone in the next.
    void init() { m_sandbox = std::make_unique<Sandbox>(); }
    void cleanup() { m_sandbox.reset(); }

    // Each row: the saved order (or a raw value under the key), the apps given as id:name, the
    // listed ids, and what the saved order holds afterwards.
    void sorting_data()
    {
        // A QVariant, so that a row can leave the key unset with an invalid value or store one of
        // the wrong type.
        QTest::addColumn<QVariant>("saved");
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QVariant>("savedAfter");
        const QVariant none;
        // Ignoring case matters here: by character code "Zeta" would come before "alpha".
        QTest::newRow("new apps: radio first, then by name ignoring case")
            << none << QStringList {"z:Zeta", Radio + ":Radio", "a:alpha"}
            << QStringList {Radio, "a", "z"} << QVariant(QStringList {Radio, "a", "z"});
        QTest::newRow("saved places first, new apps after")
            << QVariant(QStringList {"b", "a"}) << QStringList {"a:A", "b:B", "c:C"}
            << QStringList {"b", "a", "c"} << QVariant(QStringList {"b", "a", "c"});
        QTest::newRow("uninstalled ids leave the order")
            << QVariant(QStringList {"gone", "a"}) << QStringList {"a:A"} << QStringList {"a"}
            << QVariant(QStringList {"a"});
        // The ids x, y, w show that a tie is broken neither by id nor by the case of the name.
        QTest::newRow("names equal but for case keep the given order")
            << none << QStringList {"x:notes", "y:Notes", "w:NOTES"} << QStringList {"x", "y", "w"}
            << QVariant(QStringList {"x", "y", "w"});
        // The rule that puts radio first is for apps without a saved place. Here it stays second,
        // and the new "a" follows.
        QTest::newRow("radio placed by the saved order stays there")
            << QVariant(QStringList {"b", Radio}) << QStringList {Radio + ":Radio", "b:B", "a:A"}
            << QStringList {"b", Radio, "a"} << QVariant(QStringList {"b", Radio, "a"});
        // One entry of another type voids the whole list. If "b" alone were kept it would come
        // first, but the names decide and give a, b.
        QTest::newRow("a value that is not a list of texts reads as empty")
            << QVariant(QVariantList {"b", 3}) << QStringList {"b:B", "a:A"}
            << QStringList {"a", "b"} << QVariant(QStringList {"a", "b"});
        // Two apps share the id "a". Only ids are compared, so the row does not settle which of
        // the two is listed.
        QTest::newRow("repeated ids are listed once")
            << QVariant(QStringList {"a", "a"}) << QStringList {"a:First", "a:Second", "b:B"}
            << QStringList {"a", "b"} << QVariant(QStringList {"a", "b"});
        QTest::newRow("unchanged order is not written again")
            << QVariant(QStringList {"a", "b"}) << QStringList {"b:B", "a:A"}
            << QStringList {"a", "b"} << QVariant(QStringList {"a", "b"});
    }
    void sorting()
    {
        QFETCH(QVariant, saved);
        QFETCH(QStringList, given);
        QFETCH(QStringList, listed);
        QFETCH(QVariant, savedAfter);
        if (saved.isValid())
            defaults().setValue(MiniAppOrderStore::OrderKey, saved);
        QList<InstalledMiniApp> apps;
        for (const QString &entry : given)
            apps.append(
                app(entry.section(QLatin1Char(':'), 0, 0), entry.section(QLatin1Char(':'), 1)));

        // Created after the saved value is stored, so that the setup is not counted as a write.
        QSignalSpy writes(&defaults(), &Defaults::changed);
        const QList<InstalledMiniApp> result = MiniAppOrderStore::sorted(apps);
        QCOMPARE(idsOf(result), listed);
        QCOMPARE(MiniAppOrderStore::readIdList(defaults(), MiniAppOrderStore::OrderKey),
                 savedAfter.toStringList());
        // Works both ways: a write is required when the order changes and forbidden when it does
        // not.
        QCOMPARE(writes.isEmpty(), saved == savedAfter);
    }

    void removeAndSave()
    {
        MiniAppOrderStore::remove(QStringLiteral("a")); // a missing key is written as an empty list
        QVERIFY(defaults().contains(MiniAppOrderStore::OrderKey));
        QCOMPARE(MiniAppOrderStore::savedOrder(), QStringList());
        MiniAppOrderStore::save({"c", "a", "b", "a"});
        // The id is trimmed before it is looked up, and no "a" may be left although it was given
        // twice.
        MiniAppOrderStore::remove(QStringLiteral(" a "));
        QCOMPARE(MiniAppOrderStore::savedOrder(), (QStringList {"c", "b"}));
    }

    // Four pins are allowed, kept in the order in which they were pinned, and each real change
    // sends one signal.
    void pinsKeepOrderAndLimit()
    {
        MiniAppPinStore pins(defaults());
        QSignalSpy changed(&pins, &MiniAppPinStore::pinnedIdsChanged);
        for (const char *id : {"c", "a", "d", "e"})
            QVERIFY(pins.pin(QString::fromLatin1(id)));
        QCOMPARE(pins.pinnedIds(), (QStringList {"c", "a", "d", "e"}));
        QCOMPARE(changed.size(), 4);

        // Starts counting after the four pins, so it covers just the calls below that must change
        // nothing.
        QSignalSpy writes(&defaults(), &Defaults::changed);
        QVERIFY(!pins.pin(QStringLiteral("f"))); // the fifth is refused
        QVERIFY(pins.pin(QStringLiteral("a"))); // one already pinned is fine
        pins.unpin(QStringLiteral("zzz"));
        // prune is given the ids that may stay. "unrelated" is not pinned and must not be added.
        pins.prune({"a", "c", "d", "e", "unrelated"});
        QVERIFY(writes.isEmpty());
        QCOMPARE(changed.size(), 4);

        // unpin leaves c, d, e and prune then drops d: two more changes, which takes the count
        // from 4 to 6.
        pins.unpin(QStringLiteral("a"));
        pins.prune({"c", "e"});
        QCOMPARE(pins.pinnedIds(), (QStringList {"c", "e"}));
        QCOMPARE(changed.size(), 6);
        // A second store on the same Defaults shows that the changes were saved and not just held
        // in memory.
        QCOMPARE(MiniAppPinStore(defaults()).pinnedIds(), (QStringList {"c", "e"}));
    }

    void pinsWrittenByAnotherHandLoadWhole()
    {
        // Five saved pins are one over the limit. Loading keeps them all; the limit applies to
        // adding.
        defaults().setValue(MiniAppPinStore::PinsKey, QStringList {"a", "b", "c", "d", "e"});
        MiniAppPinStore pins(defaults());
        QCOMPARE(pins.pinnedIds().size(), 5);
        QVERIFY(!pins.pin(QStringLiteral("f")));
        // Removing one leaves four, which is still full, so a second must go before "f" fits.
        pins.unpin(QStringLiteral("a"));
        pins.unpin(QStringLiteral("b"));
        QVERIFY(pins.pin(QStringLiteral("f")));
        QCOMPARE(pins.pinnedIds(), (QStringList {"c", "d", "e", "f"}));

        // A single text in place of a list reads as no pins and is not turned into a list of one.
        defaults().setValue(MiniAppPinStore::PinsKey, QStringLiteral("a"));
        QVERIFY(MiniAppPinStore(defaults()).pinnedIds().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMiniAppOrder)
#include "tst_miniapporder.moc"
