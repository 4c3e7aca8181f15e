/*
 * Runs MiniAppStore against real folders on disk and checks what install, stage, uninstall and
 * listing leave behind, both when they succeed and when they are refused or broken off. Packages
 * come from fixtures or are built in a temporary folder, then handed to a store rooted at the mini
 * apps directory. The tests compare the folder tree, saved storage, saved order, change signal and
 * error text with what is expected. A file system double placed under the store makes one chosen
 * operation fail, which shows whether a half-done change is rolled back. Each test starts from a
 * new sandbox, so no test builds on another's apps.
 */
#include "../MiniAppTestSupport.h"
#include "MiniApps/MiniAppOrderStore.h"
#include "MiniApps/MiniAppStorage.h"
#include "MiniApps/Packages/MiniAppFileSystem.h"
#include "MiniApps/Packages/MiniAppPackage.h"
#include "MiniApps/Packages/MiniAppStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace MiniAppTest;
using Case = MiniAppManifestValidationError::Case;

namespace {

// The real file operations, failing the chosen one: the n-th call (1-based) of `operation`.
class FailingFileSystem : public MiniAppFileSystem
{
public:
    // The operations that can be made to fail. Each override asks step() first and reaches the
    // real implementation only if step() lets it through, so a failed call leaves the disk
    // untouched.
    enum class Operation { MakeFolder, CopyFile, Rename, RemoveTree };
    Operation failing = Operation::CopyFile;
    int failAt = 0; // 0: never
    // Counts calls of the `failing` operation only, over the life of the object; other operations
    // leave it alone.
    int calls = 0;

    bool makeFolder(const QString &path, QString *error) override
    {
        return step(Operation::MakeFolder, error) && MiniAppFileSystem::makeFolder(path, error);
    }
    bool copyFile(const QString &from, const QString &to, QString *error) override
    {
        return step(Operation::CopyFile, error) && MiniAppFileSystem::copyFile(from, to, error);
    }
    bool rename(const QString &from, const QString &to, QString *error) override
    {
        return step(Operation::Rename, error) && MiniAppFileSystem::rename(from, to, error);
    }
    bool removeTree(const QString &path, QString *error) override
    {
        return step(Operation::RemoveTree, error) && MiniAppFileSystem::removeTree(path, error);
    }

private:
    // The order of the test matters: a different operation short-circuits before ++calls and is
    // not counted. With failing = Rename and failAt = 2, a run of rename, copy, rename counts 1,
    // skips the copy, then fails at 2. A third rename counts 3 and passes, so just one call fails
    // and whatever the store does to restore the old state runs for real. With failAt = 0 the
    // count starts at 1 and never matches.
    bool step(Operation operation, QString *error)
    {
        if (operation != failing || ++calls != failAt)
            return true;
        // Callers may pass no error string, so it is written only when there is one. The tests
        // look for this text to see that the low-level reason reaches the caller.
        if (error)
            *error = QStringLiteral("disk full");
        return false;
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, with init() and cleanup() around every row.
class TestMiniAppStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Sandbox> m_sandbox;
    // Holds the packages offered to the store. It is apart from root(), because a source that
    // overlaps the store is refused.
    std::unique_ptr<QTemporaryDir> m_packages;

    // Asked for anew on each call instead of being kept in a field, since init() replaces the
    // sandbox between tests.
    QString root() const { return AppPaths::miniAppsDirectory(); }
    // Only builds the path; nothing is created there until a test writes to it.
    QString package(const QString &name) const { return m_packages->filePath(name); }

    // A package of `name` whose regular files (hidden ones left out) add up to `bytes`.
    QString sizedPackage(const QString &name, qint64 bytes)
    {
        // The manifest id is the same whatever `name` is, so a second sized package is an update
        // of the first, not another app.
        const QString path = package(name);
        writePackage(path, manifest(QStringLiteral("app.test.sized")));
        // The filler makes up what the manifest and page leave over. If those two take 300 bytes
        // and `bytes` is 5242880, blob.bin gets 5242580. `bytes` has to be at least `used`, or the
        // package comes out larger than asked.
        const qint64 used = QFileInfo(path + QStringLiteral("/manifest.json")).size()
            + QFileInfo(path + QStringLiteral("/index.html")).size();
        writeFile(path + QStringLiteral("/blob.bin"), QByteArray(bytes - used, 'x'));
        // Twice the limit by itself, so a check that counted hidden files would refuse even the
        // package that is meant to fit.
        writeFile(path + QStringLiteral("/.cache/huge.bin"),
                  QByteArray(2 * MiniAppPackage::SizeLimit, 'h'));
        return path;
    }

private Q_SLOTS:
    // Runs before every test and every data row. The sandbox comes first because root() and the
    // stores depend on it; cleanup() lets go in the reverse order.
    void init()
    {
        m_sandbox = std::make_unique<Sandbox>();
        m_packages = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        m_packages.reset();
        m_sandbox.reset();
    }

    void installCopiesThePackageWithoutHiddenFilesAndPrivately()
    {
        MiniAppStore store(root());
        QSignalSpy changed(&store, &MiniAppStore::installedAppsChanged);
        MiniAppError error = MiniAppManifestValidationError();
        const auto app = store.install(fixture(QStringLiteral("notes-v1")), &error);
        QVERIFY2(app, qPrintable(error.description()));
        QCOMPARE(app->id(), QStringLiteral("app.test.notes"));
        QCOMPARE(app->directoryPath, root() + QStringLiteral("/app.test.notes"));
        QCOMPARE(app->manifest.version, QStringLiteral("1.0"));
        QCOMPARE(changed.size(), 1);
        // The exact list shows that folders are copied with their content and that nothing extra
        // comes along. These seven entries are the 7 that later tests compare tree sizes with.
        QCOMPARE(treeOf(app->directoryPath),
                 (QStringList {"img", "img/logo.png", "index.html", "js", "js/app.js",
                               "manifest.json", "style.css"}));
        QCOMPARE(readFile(app->directoryPath + QStringLiteral("/js/app.js")),
                 readFile(fixture(QStringLiteral("notes-v1/js/app.js"))));
        // Owner-only access is expected at each level: 0700 for the root, the app folder and a
        // nested folder, which need the execute bit to be entered, and 0600 for a file.
        QCOMPARE(modeOf(root()), mode_t(0700));
        QCOMPARE(modeOf(app->directoryPath), mode_t(0700));
        QCOMPARE(modeOf(app->directoryPath + QStringLiteral("/img")), mode_t(0700));
        QCOMPARE(modeOf(app->directoryPath + QStringLiteral("/index.html")), mode_t(0600));
        // Nothing of the staging is left beside the app.
        QCOMPARE(QDir(root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList {"app.test.notes"});
    }

    void updateReplacesTheFolderAndKeepsStorageAndPlace()
    {
        MiniAppStore store(root());
        QVERIFY(store.install(fixture(QStringLiteral("notes-v1"))));
        // The value is written through one temporary storage object and read back after the update
        // through another, both found by the app id and not by the app folder.
        MiniAppStorage(QStringLiteral("app.test.notes"))
            .set(QStringLiteral("draft"), QStringLiteral("hello"));
        MiniAppOrderStore::save({QStringLiteral("app.test.notes")});

        const auto updated = store.install(fixture(QStringLiteral("notes-v2")));
        QVERIFY(updated);
        QCOMPARE(updated->manifest.version, QStringLiteral("2.0"));
        // Version 2 has just these two files. Finding img, js or style.css here would mean the new
        // version was merged into the old folder instead of replacing it.
        QCOMPARE(treeOf(updated->directoryPath), (QStringList {"index.html", "manifest.json"}));
        QCOMPARE(MiniAppStorage(QStringLiteral("app.test.notes")).value(QStringLiteral("draft")),
                 QStringLiteral("hello"));
        QCOMPARE(MiniAppOrderStore::savedOrder(), QStringList {"app.test.notes"});
    }

    // A failure at any step of an update leaves version 1 installed and whole, and no staging.
    void failedUpdateKeepsTheOldVersion_data()
    {
        // The operation travels as an int and is cast back to the enum in the test.
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("failAt");
        using Op = FailingFileSystem::Operation;
        QTest::newRow("staging folder") << int(Op::MakeFolder) << 1;
        // Version 2 installs two files, so the first copy succeeds and the second fails, leaving a
        // partly filled staging folder to be cleared away.
        QTest::newRow("second file copied") << int(Op::CopyFile) << 2;
        // An update renames twice: first the old folder out of the way, then the new one into its
        // place. Failing the first leaves the old app where it was; failing the second happens
        // while the old app is moved aside, so it has to be put back.
        QTest::newRow("old copy stepping aside") << int(Op::Rename) << 1;
        QTest::newRow("new copy moving in") << int(Op::Rename) << 2;
    }
    void failedUpdateKeepsTheOldVersion()
    {
        QFETCH(int, operation);
        QFETCH(int, failAt);
        {
            // Version 1 goes in through a store with the real file system, so its folders, copies
            // and renames do not use up the failure count.
            MiniAppStore plain(root());
            QVERIFY(plain.install(fixture(QStringLiteral("notes-v1"))));
        }
        const QStringList before = treeOf(root() + QStringLiteral("/app.test.notes"));

        // Set up in full before the store is built, so calls from the constructor would count too,
        // and declared before it, so it is destroyed after it.
        FailingFileSystem fileSystem;
        fileSystem.failing = FailingFileSystem::Operation(operation);
        fileSystem.failAt = failAt;
        MiniAppStore store(root(), fileSystem);
        QSignalSpy changed(&store, &MiniAppStore::installedAppsChanged);
        MiniAppError error = MiniAppManifestValidationError();
        QVERIFY(!store.install(fixture(QStringLiteral("notes-v2")), &error));
        QVERIFY(error.description().contains(QStringLiteral("disk full")));
        // Listeners hear nothing of a failed update, since the set of installed apps is the same
        // as before.
        QCOMPARE(changed.size(), 0);

        const QList<InstalledMiniApp> apps = store.listInstalled();
        QCOMPARE(apps.size(), 1);
        QCOMPARE(apps.first().manifest.version, QStringLiteral("1.0"));
        QCOMPARE(treeOf(apps.first().directoryPath), before);
        QCOMPARE(QDir(root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList {"app.test.notes"});
    }

    // What is installed is the copy staged at the proposal: the proposed folder edited after it
    // (another id, every permission, another page) changes nothing that is installed.
    void stagedCopyIsWhatIsInstalled()
    {
        // The package is rebuilt in the temporary folder because this test edits it later, and the
        // fixture has to stay as it is for the other tests.
        const QString source = package(QStringLiteral("notes"));
        QVERIFY(QDir().mkpath(source));
        for (const QString &name : treeOf(fixture(QStringLiteral("notes-v1")))) {
            const QString from = fixture(QStringLiteral("notes-v1/")) + name;
            // treeOf() lists folders as well as files. Folders are passed over here and come into
            // being when a file inside them is written.
            if (QFileInfo(from).isFile())
                QVERIFY(writeFile(source + QLatin1Char('/') + name, readFile(from)));
        }
        MiniAppStore store(root());
        // The newer version is installed and the older one proposed, so a mix-up of the proposed
        // and the replaced manifest would show in the version checks. It also means that going
        // back to a lower version is allowed.
        QVERIFY(store.install(fixture(QStringLiteral("notes-v2"))));
        MiniAppError error = MiniAppManifestValidationError();
        const auto pending = store.stage(source, &error);
        QVERIFY2(pending, qPrintable(error.description()));
        QCOMPARE(pending->manifest.version, QStringLiteral("1.0"));
        QCOMPARE(pending->replacedManifest->version, QStringLiteral("2.0"));
        // The staged copy is as private as an installed app, even before anyone has agreed to
        // install it.
        QCOMPARE(modeOf(pending->stagedPath), mode_t(0700));
        QVERIFY(store.listInstalled().size() == 1); // a staged copy is no app

        QJsonObject edited = manifest(QStringLiteral("app.test.other"));
        edited.insert(QStringLiteral("permissions"),
                      QJsonArray {"storage", "network", "clipboard_read", "clipboard_write",
                                  "notifications", "llm"});
        QVERIFY(
            writeFile(source + QStringLiteral("/manifest.json"), QJsonDocument(edited).toJson()));
        QVERIFY(writeFile(source + QStringLiteral("/index.html"), "<p>edited</p>"));

        // This overload takes the pending install, not a path. Reading the source again would
        // bring in the other id, the six permissions and the edited page, and the two comparisons
        // below would fail.
        const auto installed = store.install(*pending, &error);
        QVERIFY2(installed, qPrintable(error.description()));
        QCOMPARE(installed->manifest, pending->manifest);
        QCOMPARE(readFile(installed->directoryPath + QStringLiteral("/index.html")),
                 readFile(fixture(QStringLiteral("notes-v1/index.html"))));
        // Both working folders have to be gone: the staged copy has become the app, and the
        // replaced version 2 is not kept.
        QCOMPARE(QDir(root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList {"app.test.notes"});
    }

    // A staged copy that is gone or no longer what was staged installs nothing and leaves the
    // installed app as it was.
    void changedStagedCopyIsRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("gone") << "gone";
        QTest::newRow("manifest edited") << "manifest";
        QTest::newRow("entry removed") << "entry";
        // The fixture has the very content that was proposed, so only its place outside the
        // store's staging can be the ground for refusal.
        QTest::newRow("not a staging folder") << "elsewhere";
    }
    void changedStagedCopyIsRefused()
    {
        QFETCH(QString, change);
        MiniAppStore store(root());
        QVERIFY(store.install(fixture(QStringLiteral("notes-v1"))));
        const auto pending = store.stage(fixture(QStringLiteral("notes-v2")));
        QVERIFY(pending);
        // A copy, so that the last row can point it elsewhere while `pending` still knows the real
        // staged folder for the cleanup at the end.
        PendingMiniAppInstall installing = *pending;
        if (change == QLatin1String("gone")) {
            QVERIFY(QDir(pending->stagedPath).removeRecursively());
        } else if (change == QLatin1String("manifest")) {
            // The manifest stays valid and keeps its id; only the permissions differ. Validating
            // it again would therefore not be enough: it has to be compared with the one that was
            // staged.
            QJsonObject other = pending->manifest.toJson();
            other.insert(QStringLiteral("permissions"), QJsonArray {"network"});
            QVERIFY(writeFile(pending->stagedPath + QStringLiteral("/manifest.json"),
                              QJsonDocument(other).toJson()));
        } else if (change == QLatin1String("entry")) {
            QVERIFY(QFile::remove(pending->stagedPath + QStringLiteral("/index.html")));
        } else {
            installing.stagedPath = fixture(QStringLiteral("notes-v2"));
        }
        MiniAppError error = MiniAppManifestValidationError();
        QVERIFY(!store.install(installing, &error));
        // All four kinds of change give the same message, so a missing folder or entry is not
        // reported as an ordinary package error.
        QCOMPARE(error.description(),
                 QStringLiteral("The package changed after it was shown, so it was not installed"));
        const QList<InstalledMiniApp> apps = store.listInstalled();
        QCOMPARE(apps.size(), 1);
        QCOMPARE(apps.first().manifest.version, QStringLiteral("1.0"));
        // Matters for the row that points at the fixture: a refused install must not clean up a
        // folder that the store did not make.
        QVERIFY(QFileInfo::exists(fixture(QStringLiteral("notes-v2/manifest.json"))));

        // Takes the original, whose staged path is the real one. In the row that redirects the
        // path, the true staged folder still has to be removed, and in the first row it is already
        // gone, which has to be tolerated.
        store.discardStaged(*pending);
        QCOMPARE(QDir(root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList {"app.test.notes"});
    }

    // The app a package would replace is found by the trimmed id, whatever the package calls
    // itself; a new id replaces nothing.
    void stagingNamesTheAppItReplaces()
    {
        MiniAppStore store(root());
        QVERIFY(store.install(fixture(QStringLiteral("notes-v1"))));
        const QString takeover = package(QStringLiteral("takeover"));
        // The id differs from the installed one only by a leading space and a trailing newline,
        // while the name is wholly different. Comparing untrimmed ids would present this as a new
        // app.
        QVERIFY(writePackage(takeover,
                             manifest(QStringLiteral(" app.test.notes\n"), QStringLiteral("2.0"),
                                      QStringLiteral("Totally New App"))));
        const auto pending = store.stage(takeover);
        QVERIFY(pending);
        // The name comes from the installed app, not from the package, so whoever is asked can see
        // what would really be replaced.
        QCOMPARE(pending->replacedManifest->name, QStringLiteral("Notes"));
        // Compared as a list, so the order of the permissions counts as well.
        QCOMPARE(pending->replacement()->droppedPermissions(),
                 (QList<MiniAppPermission> {MiniAppPermission::Storage,
                                            MiniAppPermission::ClipboardWrite}));

        const QString fresh = package(QStringLiteral("fresh"));
        QVERIFY(writePackage(fresh, manifest(QStringLiteral("app.test.fresh"))));
        QVERIFY(!store.stage(fresh)->replacedManifest);
    }

    void leftoversOfAnInterruptedRunAreRemovedAtStart()
    {
        // Both folders are written before the store exists, because the constructor does the
        // clearing. Their valid manifests show that they go by name, whatever they hold.
        writePackage(root() + QStringLiteral("/.install-1234"),
                     manifest(QStringLiteral("app.half")));
        writePackage(root() + QStringLiteral("/.removed-5678"),
                     manifest(QStringLiteral("app.old")));
        MiniAppStore store(root());
        QVERIFY(treeOf(root()).isEmpty());
    }

    // Each row: a package made by `build`, and the description its check fails with.
    void refusedPackages_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("failure");
        QTest::newRow("no folder") << "missing"
                                   << "manifest.json not found";
        QTest::newRow("no manifest") << "no-manifest"
                                     << "manifest.json not found";
        QTest::newRow("missing entry") << "missing-entry"
                                       << "Entry file missing: app/main.html";
        QTest::newRow("entry is a folder") << "entry-folder"
                                           << "Entry file missing: pages";
        QTest::newRow("entry leaves the package") << "entry-dotdot"
                                                  << "Entry file missing: ../outside.html";
        QTest::newRow("absolute entry") << "entry-absolute"
                                        << "Entry file missing: /etc/hostname";
        QTest::newRow("entry in a hidden folder") << "entry-hidden"
                                                  << "Entry file missing: .web/index.html";
        QTest::newRow("entry with a backslash") << "entry-backslash"
                                                << "Entry file missing: web\\index.html";
        QTest::newRow("link to a file") << "file-link"
                                        << "Package holds a link or special file: js/passwd";
        QTest::newRow("link to a folder") << "folder-link"
                                          << "Package holds a link or special file: etc";
        QTest::newRow("manifest is a link")
            << "manifest-link"
            << "Package holds a link or special file: manifest.json";
        QTest::newRow("named pipe") << "fifo"
                                    << "Package holds a link or special file: pipe";
        QTest::newRow("too deep") << "deep"
                                  << "Package folders are nested too deeply (limit 32)";
        QTest::newRow("too many files") << "many"
                                        << "Package has too many files (limit 10000)";
        // The empty text marks a failure whose wording is not pinned down; the test then asks only
        // for some description and for an error that is not a validation error.
        QTest::newRow("bad JSON") << "bad-json"
                                  << "";
    }
    void refusedPackages()
    {
        QFETCH(QString, kind);
        QFETCH(QString, failure);
        const QString path = package(kind);
        QJsonObject object = manifest(QStringLiteral("app.test.refused"));
        if (kind == QLatin1String("no-manifest")) {
            writeFile(path + QStringLiteral("/index.html"), "x");
        } else if (kind.startsWith(QLatin1String("entry-"))
                   || kind == QLatin1String("missing-entry")) {
            // The extra files below make most of these entries exist on disk. The hidden page, the
            // name with a backslash and the file outside are all there, so those rows are refused
            // for the form of the path. Only app/main.html is really absent, and pages exists but
            // is a folder.
            const QHash<QString, QString> entries {
                {"missing-entry", "app/main.html"},  {"entry-folder", "pages"},
                {"entry-dotdot", "../outside.html"}, {"entry-absolute", "/etc/hostname"},
                {"entry-hidden", ".web/index.html"}, {"entry-backslash", "web\\index.html"}};
            object.insert(QStringLiteral("entry"), entries.value(kind));
            writePackage(
                path, object,
                {{"pages/index.html", "x"}, {".web/index.html", "x"}, {"web\\index.html", "x"}});
            // Lies beside the package folder, so ../outside.html read from inside the package
            // leads to a real file.
            writeFile(m_packages->filePath(QStringLiteral("outside.html")), "x");
        } else if (kind == QLatin1String("bad-json")) {
            writePackage(path, object);
            // Overwrites the good manifest with JSON that breaks off after the first key.
            writeFile(path + QStringLiteral("/manifest.json"), "{\"id\": ");
        } else if (kind != QLatin1String("missing")) {
            // The row "missing" gets here without writing anything, so its folder never exists.
            // The remaining kinds start from a valid package, and the blocks below add the one
            // thing that is wrong with it.
            writePackage(path, object);
        }
        if (kind == QLatin1String("file-link")) {
            QVERIFY(QDir().mkpath(path + QStringLiteral("/js")));
            QVERIFY(
                QFile::link(QStringLiteral("/etc/passwd"), path + QStringLiteral("/js/passwd")));
        }
        if (kind == QLatin1String("folder-link"))
            QVERIFY(QFile::link(QStringLiteral("/etc"), path + QStringLiteral("/etc")));
        // The real manifest moves out of the package before the link takes its name. Following the
        // link would give a valid manifest, so the refusal has to come from looking at the entry
        // itself.
        if (kind == QLatin1String("manifest-link")) {
            QFile::rename(path + QStringLiteral("/manifest.json"),
                          m_packages->filePath(QStringLiteral("m.json")));
            QVERIFY(QFile::link(m_packages->filePath(QStringLiteral("m.json")),
                                path + QStringLiteral("/manifest.json")));
        }
        // Opening a pipe for reading waits until something writes to it, so a check that opened
        // entries before looking at their type would hang here.
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path + QStringLiteral("/pipe")).constData(), 0600),
                     0);
        if (kind == QLatin1String("deep")) {
            QString folder = path;
            // Both ends are included: with the limit of 32, i runs from 0 to 33 and makes 34
            // nested folders, past the limit however the package folder itself is counted.
            for (int i = 0; i <= MiniAppPackage::MaxDepth + 1; ++i)
                folder += QStringLiteral("/d");
            QVERIFY(QDir().mkpath(folder));
        }
        // The empty files alone reach the limit, and what writePackage() made takes the total over
        // it. Each QFile is a temporary that closes at once, so open handles do not pile up.
        if (kind == QLatin1String("many")) {
            for (int i = 0; i < MiniAppPackage::MaxEntries; ++i)
                QVERIFY(QFile(path + QStringLiteral("/f") + QString::number(i))
                            .open(QIODevice::WriteOnly));
        }

        MiniAppStore store(root());
        MiniAppError error = MiniAppManifestValidationError();
        // Preview and install are both asked, since each has to refuse the package on its own, and
        // neither may leave staging in the root.
        QVERIFY(!store.previewManifest(path, &error));
        if (failure.isEmpty())
            QVERIFY(!error.validation() && !error.description().isEmpty());
        else
            QCOMPARE(error.description(), failure);
        QVERIFY(!store.install(path, &error));
        QVERIFY(store.listInstalled().isEmpty());
        QVERIFY(treeOf(root()).isEmpty());
    }

    void sizeLimitCountsRegularFilesOutsideHiddenOnes()
    {
        MiniAppStore store(root());
        // The limit is inclusive: exactly 5242880 bytes installs, and one byte more does not.
        const QString exact = sizedPackage(QStringLiteral("exact"), MiniAppPackage::SizeLimit);
        MiniAppError error = MiniAppManifestValidationError();
        QVERIFY2(store.install(exact, &error), qPrintable(error.description()));

        const QString over = sizedPackage(QStringLiteral("over"), MiniAppPackage::SizeLimit + 1);
        QVERIFY(!store.previewManifest(over, &error));
        // The size found comes first and the limit second. The hidden file would have added
        // 10485760 to the first number.
        QCOMPARE(error.validation(),
                 MiniAppManifestValidationError::packageTooLarge(5242881, 5242880));
        // Refused before anything was removed: the installed copy is the first one.
        QVERIFY(!store.install(over, &error));
        // The two blobs differ by one byte, so the size tells which copy is installed.
        QCOMPARE(QFileInfo(root() + QStringLiteral("/app.test.sized/blob.bin")).size(),
                 QFileInfo(exact + QStringLiteral("/blob.bin")).size());
    }

    // Overlap counts in both directions: a source inside the store and a source that contains it.
    // Updating from the app's own folder would move the source away, and copying a parent folder
    // would copy the store into itself.
    void sourceOverlappingTheStoreIsRefused()
    {
        MiniAppStore store(root());
        const auto app = store.install(fixture(QStringLiteral("notes-v1")));
        QVERIFY(app);
        MiniAppStorage(app->id()).set(QStringLiteral("k"), QStringLiteral("v"));

        MiniAppError error = MiniAppManifestValidationError();
        // The installed folder proposed again, through a path that is not written the same way.
        QVERIFY(!store.install(root() + QStringLiteral("/../MiniApps/app.test.notes"), &error));
        QVERIFY(error.is(Case::PackageInsideStore));
        // A folder that holds the store (the whole data folder).
        writeFile(AppPaths::applicationSupportDirectory() + QStringLiteral("/manifest.json"),
                  QJsonDocument(manifest(QStringLiteral("app.data"))).toJson());
        // The manifest written above keeps this from being refused merely for having none.
        QVERIFY(!store.previewManifest(AppPaths::applicationSupportDirectory(), &error));
        QVERIFY(error.is(Case::PackageInsideStore));

        QCOMPARE(treeOf(app->directoryPath).size(), 7);
        QCOMPARE(MiniAppStorage(app->id()).value(QStringLiteral("k")), QStringLiteral("v"));
    }

    void uninstallRemovesFolderStorageAndPlace()
    {
        MiniAppStore store(root());
        QVERIFY(store.install(fixture(QStringLiteral("notes-v1"))));
        MiniAppStorage(QStringLiteral("app.test.notes"))
            .set(QStringLiteral("k"), QStringLiteral("v"));
        QVERIFY(store.listInstalled().size() == 1);
        // The test never saves an order itself; by now the installed app has its place in it.
        QCOMPARE(MiniAppOrderStore::savedOrder(), QStringList {"app.test.notes"});

        QSignalSpy changed(&store, &MiniAppStore::installedAppsChanged);
        // The spaces around the id are trimmed, as they are for ids in a manifest.
        QVERIFY(store.uninstall(QStringLiteral(" app.test.notes ")));
        QCOMPARE(changed.size(), 1);
        QVERIFY(treeOf(root()).isEmpty());
        QVERIFY(!QFile::exists(MiniAppStorage::filePathFor(QStringLiteral("app.test.notes"))));
        QCOMPARE(MiniAppOrderStore::savedOrder(), QStringList());
    }

    void uninstallOfNothingInstalledChangesNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("not installed") << "app.test.notes";
        // Joined to the root as a path, this id would name a folder beside the store, and the
        // empty id would name the root itself. Neither may lead to a removal.
        QTest::newRow("traversal") << "../Agent";
        QTest::newRow("empty") << "";
    }
    void uninstallOfNothingInstalledChangesNothing()
    {
        QFETCH(QString, id);
        QDir().mkpath(AppPaths::agentDirectory());
        // Storage and order are saved for an app that has no folder. The first row uses that very
        // id, so it shows that data is left alone when there is no app to remove.
        MiniAppStorage(QStringLiteral("app.test.notes"))
            .set(QStringLiteral("k"), QStringLiteral("v"));
        MiniAppOrderStore::save({QStringLiteral("app.test.notes")});
        MiniAppStore store(root());
        QSignalSpy changed(&store, &MiniAppStore::installedAppsChanged);
        // Removing what is not there counts as success, but without a change signal.
        QVERIFY(store.uninstall(id));
        QCOMPARE(changed.size(), 0);
        QVERIFY(QFile::exists(MiniAppStorage::filePathFor(QStringLiteral("app.test.notes"))));
        QVERIFY(QFileInfo(AppPaths::agentDirectory()).isDir());
        QCOMPARE(MiniAppOrderStore::savedOrder(), QStringList {"app.test.notes"});
    }

    void failedUninstallKeepsTheApp()
    {
        {
            MiniAppStore plain(root());
            QVERIFY(plain.install(fixture(QStringLiteral("notes-v1"))));
        }
        FailingFileSystem fileSystem;
        // Uninstalling starts by renaming the app folder. When that first step fails, nothing may
        // be lost yet: the folder stays whole, and the storage, which cannot be brought back, is
        // still there.
        fileSystem.failing = FailingFileSystem::Operation::Rename;
        fileSystem.failAt = 1;
        MiniAppStore store(root(), fileSystem);
        MiniAppStorage(QStringLiteral("app.test.notes"))
            .set(QStringLiteral("k"), QStringLiteral("v"));
        MiniAppError error = MiniAppManifestValidationError();
        QVERIFY(!store.uninstall(QStringLiteral("app.test.notes"), &error));
        QVERIFY(error.description().contains(QStringLiteral("disk full")));
        QCOMPARE(store.listInstalled().size(), 1);
        QCOMPARE(treeOf(root() + QStringLiteral("/app.test.notes")).size(), 7);
        QVERIFY(QFile::exists(MiniAppStorage::filePathFor(QStringLiteral("app.test.notes"))));
    }

    void listingSkipsWhatIsNotAnApp()
    {
        MiniAppStore store(root());
        QVERIFY(store.listInstalled().isEmpty());
        // These folders are written after the store was built and after it listed nothing, so the
        // listing has to read the disk anew on each call, and the constructor's clearing plays no
        // part in what is skipped.
        writePackage(root() + QStringLiteral("/good"),
                     manifest(QStringLiteral("app.good"), "1", "Good"));
        writePackage(root() + QStringLiteral("/.hidden"), manifest(QStringLiteral("app.hidden")));
        writePackage(root() + QStringLiteral("/invalid"), manifest(QStringLiteral("Bad_Id")));
        writeFile(root() + QStringLiteral("/no-manifest/index.html"), "x");
        writeFile(root() + QStringLiteral("/plain-file"), "{}");
        writeFile(root() + QStringLiteral("/corrupt/manifest.json"), "\xff\xfe");
        QVERIFY(QFile::link(root() + QStringLiteral("/good"), root() + QStringLiteral("/linked")));
        // Two folders with one id: the folder named by the id is listed, once.
        writePackage(root() + QStringLiteral("/a-copy"),
                     manifest(QStringLiteral("app.dup"), "1", "Copy"));
        // The two copies sort before and after this name, so taking either the first or the last
        // folder with the id would pick a wrong one.
        writePackage(root() + QStringLiteral("/app.dup"),
                     manifest(QStringLiteral("app.dup"), "2", "Dup"));
        writePackage(root() + QStringLiteral("/z-copy"),
                     manifest(QStringLiteral("app.dup"), "3", "Copy"));

        const QList<InstalledMiniApp> apps = store.listInstalled();
        // Only app.dup and app.good remain of everything written above; the broken, hidden and
        // linked entries are passed over without failing the whole listing.
        QCOMPARE(apps.size(), 2);
        QCOMPARE(apps.at(0).id(), QStringLiteral("app.dup"));
        QCOMPARE(apps.at(0).directoryPath, root() + QStringLiteral("/app.dup"));
        QCOMPARE(apps.at(1).id(), QStringLiteral("app.good"));
    }

    void missingRootListsNothing()
    {
        MiniAppStore store(root());
        // Removed after the store was built, so the store cannot count on a root that was there at
        // the start.
        QVERIFY(QDir(root()).removeRecursively());
        QVERIFY(store.listInstalled().isEmpty());
        QVERIFY(store.install(fixture(QStringLiteral("notes-v1")))); // the root is made again
    }
};

// Runs with QCoreApplication, so no display is needed. The moc include has to follow because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMiniAppStore)
#include "tst_miniappstore.moc"
