/*
 * Exercises the Defaults settings store on files in temporary folders: typed values and their
 * fallbacks, the change signal, and what happens when the file is damaged, too widely readable, or
 * cannot be written. Values set on one object are read back through a second one on the same path,
 * which stands for a restart of the program. AtomicFile serves to prepare files and to look at the
 * raw bytes. Expected warnings are announced before the call that may log them, since
 * ignoreMessage acts only on later messages and fails the test if none comes.
 */
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/Defaults.h"
#include "UnwritableFolder.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Permission bits only, or -1 if the file cannot be examined, which matches no expected mode.
int modeOf(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}
} // namespace

class TestDefaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valuesKeepTheirTypesAcrossRestarts()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Brimlet/defaults.json"));
        {
            // The inner scope destroys this object before the file is opened again, so the values
            // below can only come from disk.
            Defaults defaults(path);
            defaults.setValue(QStringLiteral("onboarding.completed.v1"), true);
            defaults.setValue(QStringLiteral("miniApp.home.pins"),
                              QStringList {QStringLiteral("timer")});
            defaults.setValue(QStringLiteral("model"), QStringLiteral("claude-haiku-5-5"));
            defaults.setValue(QStringLiteral("count"), 3);
            QVERIFY(defaults.lastWriteSucceeded());
        }
        Defaults reopened(path);
        // The stored type is checked apart from boolValue: a bool must come back as a bool, not as
        // a number or text that merely converts to one.
        QCOMPARE(reopened.value(QStringLiteral("onboarding.completed.v1")).typeId(),
                 int(QMetaType::Bool));
        QVERIFY(reopened.boolValue(QStringLiteral("onboarding.completed.v1")));
        QCOMPARE(reopened.stringList(QStringLiteral("miniApp.home.pins")),
                 QStringList {QStringLiteral("timer")});
        QCOMPARE(reopened.stringValue(QStringLiteral("model")), QStringLiteral("claude-haiku-5-5"));
        QCOMPARE(reopened.intValue(QStringLiteral("count")), 3);
        // The raw text is compared as well, so the file must hold a JSON true under the full
        // dotted key, with a space on both sides of the colon.
        QVERIFY(AtomicFile::read(path).bytes.contains("\"onboarding.completed.v1\" : true"));
    }

    void fallbacksForMissingAndMistypedKeys()
    {
        QTemporaryDir dir;
        Defaults defaults(dir.filePath(QStringLiteral("d.json")));
        QVERIFY(defaults.boolValue(QStringLiteral("brimlet.personalAgent.enabled"), true));
        // Text under a key that is read as a bool. QVariant would convert "yes" to true, so
        // getting the fallback false shows that a value of the wrong type is passed over, not
        // converted.
        defaults.setValue(QStringLiteral("webSearch"), QStringLiteral("yes"));
        QVERIFY(!defaults.boolValue(QStringLiteral("webSearch"), false));
        QCOMPARE(defaults.stringValue(QStringLiteral("absent"), QStringLiteral("auto")),
                 QStringLiteral("auto"));
        QVERIFY(defaults.stringList(QStringLiteral("absent")).isEmpty());
    }

    // Four calls give two signals: the first setValue and the first remove change something, while
    // the repeated value and the removal of an absent key do not.
    void changeSignalOnlyForRealChanges()
    {
        QTemporaryDir dir;
        Defaults defaults(dir.filePath(QStringLiteral("d.json")));
        QSignalSpy spy(&defaults, &Defaults::changed);
        defaults.setValue(QStringLiteral("model"), QStringLiteral("a"));
        defaults.setValue(QStringLiteral("model"), QStringLiteral("a"));
        defaults.remove(QStringLiteral("model"));
        defaults.remove(QStringLiteral("model"));
        QCOMPARE(spy.count(), 2);
        // The signal's first argument is the key that changed.
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("model"));
    }

    void corruptFileIsKeptAsideNotOverwritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        // The object is never closed, so the parser must refuse it.
        QVERIFY(AtomicFile::write(path, "{ this is not json"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("moved aside")));
        Defaults defaults(path);
        // After a failed read the store starts out empty and stays usable.
        QVERIFY(!defaults.contains(QStringLiteral("model")));
        // This save is the dangerous moment: without the move aside it would replace the damaged
        // file, and whatever could still be rescued from it would be lost.
        defaults.setValue(QStringLiteral("model"), QStringLiteral("x"));
        // A pattern, because the end of the name depends on when the file was moved.
        const QStringList aside
            = QDir(dir.path()).entryList({QStringLiteral("defaults.json.unreadable-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(AtomicFile::read(dir.filePath(aside.first())).bytes,
                 QByteArray("{ this is not json"));
    }

    void settingsFileIsOwnerOnly()
    {
        QTemporaryDir dir;
        ::umask(022);
        const QString path = dir.filePath(QStringLiteral("config/Brimlet/defaults.json"));
        {
            // Destroyed before the permissions are loosened, so only the object opened afterwards
            // can tighten them again.
            Defaults defaults(path);
            defaults.setValue(QStringLiteral("model"), QStringLiteral("x"));
        }
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(modeOf(dir.filePath(QStringLiteral("config/Brimlet"))), 0700);

        // a file left readable by an older version is tightened when the settings are opened
        QVERIFY(QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        // Opening alone must restore 0600 from 0604; no value is set between here and the check.
        Defaults reopened(path);
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(reopened.stringValue(QStringLiteral("model")), QStringLiteral("x"));
    }

    void interruptedWritesAreRemoved()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        // Only the second name is a leftover. The others are the settings file itself, a lock, a
        // damaged copy that must be kept, and a leftover of some other file, which is not this
        // store's to remove.
        const QStringList names {QStringLiteral("defaults.json"),
                                 QStringLiteral("defaults.json.aB3dE9"),
                                 QStringLiteral("defaults.json.lock"),
                                 QStringLiteral("defaults.json.unreadable-20260101-120000"),
                                 QStringLiteral("other.json.aB3dE9")};
        for (const QString &name : names)
            QVERIFY(AtomicFile::write(dir.filePath(name), "{}"));
        QCOMPARE(Defaults::removeInterruptedWrites(path), 1);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("defaults.json.aB3dE9"))));
        // Five files less one. The count also catches the removal of a file that should have
        // stayed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), names.size() - 1);
    }

    void readOnlyFolderKeepsValuesInMemory()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("ro"));
        QDir().mkpath(folder);
        // Locals are destroyed in reverse order, so this goes before dir, whose destructor deletes
        // the folder tree.
        const UnwritableFolder readOnly(folder);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be saved")));
        Defaults defaults(folder + QStringLiteral("/defaults.json"));
        defaults.setValue(QStringLiteral("model"), QStringLiteral("x"));
        // A failed save is reported here and does not undo the change: the value stays readable
        // from this object for as long as it lives.
        QVERIFY(!defaults.lastWriteSucceeded());
        QCOMPARE(defaults.stringValue(QStringLiteral("model")), QStringLiteral("x"));
    }
};

QTEST_GUILESS_MAIN(TestDefaults)
#include "tst_defaults.moc"
