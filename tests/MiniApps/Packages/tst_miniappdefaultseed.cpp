/*
 * Seeds example packages into a temporary store and checks what each start leaves behind. A test
 * writes packages into a temporary resources folder that stands in for the seeder's search root,
 * runs ensureInstalled, then compares the store, the apps' saved values, the saved order and the
 * dismissed ids. Those last three are reached through static calls or by id alone, not through the
 * store object, so every test depends on the sandbox that init sets up before anything else.
 */
#include "../MiniAppTestSupport.h"
#include "MiniApps/MiniAppOrderStore.h"
#include "MiniApps/MiniAppStorage.h"
#include "MiniApps/Packages/MiniAppDefaultSeed.h"
#include "MiniApps/Packages/MiniAppPackage.h"
#include "MiniApps/Packages/MiniAppStore.h"
#include "Storage/AppPaths.h"

#include <QTemporaryDir>
#include <QTest>

using namespace MiniAppTest;

namespace {

// Package ids, not folder names. The first three are seeded by the tests below; the last one
// belongs to an example that a start takes away again.
const QString Radio = QStringLiteral("app.brimlet.examples.mossgrove-radio");
const QString Notepad = QStringLiteral("app.brimlet.examples.notepad");
const QString Clocks = QStringLiteral("app.brimlet.examples.team-clocks");
const QString Retired = QStringLiteral("app.brimlet.examples.todo-list");

// Keeps the order of the list, so a comparison with its result checks the order of the apps as
// well as which ones are there.
QStringList idsOf(const QList<InstalledMiniApp> &apps)
{
    QStringList ids;
    for (const InstalledMiniApp &app : apps)
        ids.append(app.id());
    return ids;
}

} // namespace

class TestMiniAppDefaultSeed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function, and again for each data row, so no row sees
    // what another one installed.
    void init()
    {
        // The sandbox comes first because it moves the data folders: AppPaths is asked for the
        // mini-apps folder below, and must answer with the temporary one.
        m_sandbox = std::make_unique<Sandbox>();
        m_resources = std::make_unique<QTemporaryDir>();
        MiniAppDefaultSeed::setSearchRootsForTesting(QStringList {m_resources->path()});
        m_store = std::make_unique<MiniAppStore>(AppPaths::miniAppsDirectory());
    }
    void cleanup()
    {
        // Undone in the reverse order of init. The search root is a static setting that outlives
        // this object, so it is given up before the folder it names is deleted.
        m_store.reset();
        MiniAppDefaultSeed::setSearchRootsForTesting(std::nullopt);
        m_resources.reset();
        m_sandbox.reset();
    }

    void firstStartInstallsEveryExampleFoundInSeedingOrder()
    {
        // Written in the reverse of the expected order, so the result cannot simply follow the
        // order in which the folders were made.
        carry(QStringLiteral("team-clocks"), Clocks);
        carry(QStringLiteral("notepad"), Notepad);
        carry(QStringLiteral("mossgrove-radio"), Radio);
        // a broken example and a folder the program does not know are passed over
        QVERIFY(writePackage(m_resources->filePath(QStringLiteral("quote-sparks.brimletapp")),
                             manifest(QStringLiteral("Bad Id"))));
        carry(QStringLiteral("not-an-example"), QStringLiteral("app.other"));

        QCOMPARE(idsOf(MiniAppDefaultSeed::ensureInstalled(*m_store)),
                 (QStringList {Radio, Notepad, Clocks}));
        QCOMPARE(idsOf(m_store->listInstalled()), (QStringList {Radio, Notepad, Clocks}));
        // a second start finds them installed and changes nothing
        QCOMPARE(idsOf(MiniAppDefaultSeed::ensureInstalled(*m_store)),
                 (QStringList {Radio, Notepad, Clocks}));
    }

    void deletedExamplesStayDeletedUntilInstalledAgain()
    {
        carry(QStringLiteral("notepad"), Notepad);
        carry(QStringLiteral("team-clocks"), Clocks);
        // Both examples have to be installed before they are marked; the checks below tell a mark
        // apart from an uninstall.
        MiniAppDefaultSeed::ensureInstalled(*m_store);

        MiniAppDefaultSeed::markDismissed(Notepad);
        MiniAppDefaultSeed::markDismissed(QStringLiteral("app.user.other")); // not an example
        MiniAppDefaultSeed::markDismissed(Clocks);
        QCOMPARE(MiniAppDefaultSeed::dismissedIds(), (QStringList {Notepad, Clocks}));
        m_store->uninstall(Notepad);
        // Clocks is marked but never uninstalled, and still the list is empty: a dismissed example
        // is left out of the result whether or not its folder is there.
        QVERIFY(MiniAppDefaultSeed::ensureInstalled(*m_store).isEmpty());
        QVERIFY(!QFileInfo::exists(m_store->folderFor(Notepad)));

        // a confirmed install takes the mark away; later starts upgrade it again
        MiniAppDefaultSeed::clearDismissed(Notepad);
        // Clearing an id that has no mark must change nothing; the next check still finds Clocks
        // alone.
        MiniAppDefaultSeed::clearDismissed(QStringLiteral("app.never.marked"));
        QCOMPARE(MiniAppDefaultSeed::dismissedIds(), QStringList {Clocks});
        // Notepad was uninstalled above, so this start installs it afresh, while Clocks keeps its
        // mark and stays out.
        QCOMPARE(idsOf(MiniAppDefaultSeed::ensureInstalled(*m_store)), QStringList {Notepad});
    }

    void versions_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("carried");
        QTest::addColumn<QString>("after");

        QTest::newRow("1.9 to 1.10 upgrades") << "1.9"
                                              << "1.10"
                                              << "1.10";
        QTest::newRow("a newer copy stays") << "2.0"
                                            << "1.10"
                                            << "2.0";
        // The two versions count as equal, so the installed copy is not rewritten: its version
        // still reads 1.0.0 and not the carried 1.
        QTest::newRow("equal stays") << "1.0.0"
                                     << "1"
                                     << "1.0.0";
        // The installed 2.0-beta counts as 2.0, which is below 2.0.1, so the carried copy replaces
        // it.
        QTest::newRow("beta reads as its numbers") << "2.0-beta"
                                                   << "2.0.1"
                                                   << "2.0.1";
    }

    // Installs an old copy, gives it a saved note and a place in the order, then seeds the carried
    // version over it. Whichever copy wins, the note and the place must survive.
    void versions()
    {
        QFETCH(QString, installed);
        QFETCH(QString, carried);
        QFETCH(QString, after);

        // This folder lies under the search root too, but its name is not that of an example, so
        // it does not compete with the one that carry writes.
        const QString old = m_resources->filePath(QStringLiteral("old"));
        QVERIFY(writePackage(old, manifest(Notepad, installed)));
        QVERIFY(m_store->install(old));
        MiniAppStorage(Notepad).set(QStringLiteral("note"), QStringLiteral("kept"));
        MiniAppOrderStore::save({QStringLiteral("app.first"), Notepad});

        carry(QStringLiteral("notepad"), Notepad, carried);
        const QList<InstalledMiniApp> seeded = MiniAppDefaultSeed::ensureInstalled(*m_store);
        // The app is listed even in the rows where the installed copy stays, so the result tells
        // what is in place, not what was changed.
        QCOMPARE(seeded.size(), 1);
        QCOMPARE(seeded.first().manifest.version, after);
        // Read again from the installed folder, so the returned record and the files on disk must
        // agree.
        QCOMPARE(MiniAppPackage::readManifest(m_store->folderFor(Notepad))->version, after);
        QCOMPARE(MiniAppStorage(Notepad).value(QStringLiteral("note")),
                 std::optional<QString>(QStringLiteral("kept")));
        QCOMPARE(MiniAppOrderStore::savedOrder(),
                 (QStringList {QStringLiteral("app.first"), Notepad}));
    }

    void anInstalledCopyWithoutAValidManifestIsReplaced()
    {
        // The manifest is not JSON and gives no version to compare with, so the carried copy is
        // taken.
        QVERIFY(
            writeFile(m_store->folderFor(Notepad) + QStringLiteral("/manifest.json"), "{ broken"));
        carry(QStringLiteral("notepad"), Notepad);
        QCOMPARE(idsOf(MiniAppDefaultSeed::ensureInstalled(*m_store)), QStringList {Notepad});
        QVERIFY(MiniAppPackage::readManifest(m_store->folderFor(Notepad)));
    }

    void theRetiredExampleIsRemoved()
    {
        // The retired app is installed through the store like any other, with a saved value and a
        // place in the order, so that its removal has all three to clear.
        const QString source = m_resources->filePath(QStringLiteral("todo"));
        QVERIFY(writePackage(source, manifest(Retired)));
        QVERIFY(m_store->install(source));
        MiniAppStorage(Retired).set(QStringLiteral("todos"), QStringLiteral("[]"));
        MiniAppOrderStore::save({Retired});

        MiniAppDefaultSeed::ensureInstalled(*m_store);
        QVERIFY(!QFileInfo::exists(m_store->folderFor(Retired)));
        QVERIFY(!QFileInfo::exists(MiniAppStorage::filePathFor(Retired)));
        QVERIFY(MiniAppOrderStore::savedOrder().isEmpty());
        // Its removal leaves a dismissed mark as well, just as a deletion by the user does.
        QCOMPARE(MiniAppDefaultSeed::dismissedIds(), QStringList {Retired});

        // a folder of that name without a valid manifest is left alone
        QVERIFY(writeFile(m_store->folderFor(Retired) + QStringLiteral("/notes.txt"), "mine"));
        // Unlike the broken Notepad folder above, which is replaced, this one is kept: without a
        // valid manifest nothing shows that it holds the retired example.
        MiniAppDefaultSeed::ensureInstalled(*m_store);
        QVERIFY(QFileInfo::exists(m_store->folderFor(Retired) + QStringLiteral("/notes.txt")));
    }

    // The examples that come with the program: each a valid package of its folder's name, each
    // with the design system's stylesheet as it is, the radios with the same player.
    void theShippedExamplesAreWhole()
    {
        const QString root = QStringLiteral(BRIMLET_SOURCE_DIR "/resources/miniapps");
        // Points the seeder at the source tree instead of the temporary folder; cleanup takes this
        // back as well.
        MiniAppDefaultSeed::setSearchRootsForTesting(QStringList {root});
        const QByteArray stylesheet = readFile(root + QStringLiteral("/brimlet-ui.css"));
        // readFile gives empty bytes for a file it cannot open, so without this check a missing
        // stylesheet would equal a missing copy in a package.
        QVERIFY(!stylesheet.isEmpty());
        QSet<QString> ids;
        for (const QString &folder : MiniAppDefaultSeed::folderNames()) {
            const std::optional<QString> package = MiniAppDefaultSeed::resolvePackagePath(folder);
            QVERIFY2(package, qPrintable(folder));
            MiniAppError error = MiniAppError::platform(QString());
            const std::optional<MiniAppManifest> manifest
                = m_store->previewManifest(*package, &error);
            QVERIFY2(manifest, qPrintable(folder + QStringLiteral(": ") + error.description()));
            // The part before the first dot: notepad.brimletapp gives notepad, and so the id
            // app.brimlet.examples.notepad.
            const QString stem = folder.section(QLatin1Char('.'), 0, 0);
            QCOMPARE(manifest->trimmedId(), QStringLiteral("app.brimlet.examples.") + stem);
            QVERIFY2(manifest->icon && !manifest->icon->isEmpty(), qPrintable(folder));
            QVERIFY2(manifest->summary && !manifest->summary->isEmpty(), qPrintable(folder));
            QVERIFY2(readFile(*package + QStringLiteral("/brimlet-ui.css")) == stylesheet,
                     qPrintable(folder + QStringLiteral(" has another stylesheet")));
            ids.insert(manifest->trimmedId());
        }
        // A set, so two packages sharing an id would leave fewer than 8. Adding or dropping an
        // example means changing this number and the one below.
        QCOMPARE(ids.size(), 8);
        QCOMPARE(readFile(root + QStringLiteral("/world-radio.brimletapp/radio-player.js")),
                 readFile(root + QStringLiteral("/mossgrove-radio.brimletapp/radio-player.js")));
        QCOMPARE(MiniAppDefaultSeed::ensureInstalled(*m_store).size(), 8);
    }

    void isVersion_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("greater");
        QTest::newRow("1.10 > 1.9") << "1.10"
                                    << "1.9" << true;
        QTest::newRow("1.0.0 = 1") << "1.0.0"
                                   << "1" << false;
        QTest::newRow("1.0.1 > 1") << "1.0.1"
                                   << "1" << true;
        // An empty version counts as 0, so it is equal to 0 and not greater.
        QTest::newRow("empty") << ""
                               << "0" << false;
    }

    void isVersion()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, greater);
        // Strictly greater: equal versions give false, which is why an equal copy stays installed
        // in the versions test.
        QCOMPARE(MiniAppDefaultSeed::isVersion(a, b), greater);
    }

private:
    // An example package among the program's resources: <stem>.brimletapp with that id.
    void carry(const QString &stem, const QString &id,
               const QString &version = QStringLiteral("1.0"))
    {
        // Any earlier folder of that stem is removed first, so files from a former call cannot
        // linger in the new package.
        const QString folder = m_resources->filePath(stem + QStringLiteral(".brimletapp"));
        QDir(folder).removeRecursively();
        // A failure here marks the test as failed but returns from this helper alone; the calling
        // test goes on.
        QVERIFY(writePackage(folder, manifest(id, version)));
    }

    // Members are destroyed in reverse order, so even without cleanup the store would go first and
    // the sandbox last.
    std::unique_ptr<Sandbox> m_sandbox;
    std::unique_ptr<QTemporaryDir> m_resources;
    std::unique_ptr<MiniAppStore> m_store;
};

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestMiniAppDefaultSeed)
#include "tst_miniappdefaultseed.moc"
