#include "Agent/Records/TaskStore.h"
#include "FakeClock.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/JsonCoding.h"
#include "Storage/AppPaths.h"
#include "UnwritableFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>

#include <dlfcn.h>
#include <mutex>
#include <set>

// Watches, for the whole test program, which files reach the disk (fdatasync, fsync) and which
// are renamed into place, so a test can tell that a new file was on disk before it took its
// name: otherwise a power loss can leave an empty store behind the name.
namespace {
struct DiskWatch
{
    std::mutex mutex;
    std::set<std::string> synced;
    std::vector<std::pair<std::string, bool>> renames; // target, whether its source was synced
};
DiskWatch &diskWatch()
{
    static DiskWatch watch;
    return watch;
}
void noteSynced(int fd)
{
    char path[4096];
    const ssize_t size
        = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    if (size <= 0)
        return;
    const std::lock_guard lock(diskWatch().mutex);
    diskWatch().synced.insert(std::string(path, size_t(size)));
}
template<typename F> F realCall(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
// The threads of this process named `name` (the kernel keeps the first 15 bytes of a name).
int threadsNamed(const QString &name)
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && name.left(15).toUtf8() == comm.readAll().trimmed())
            ++count;
    }
    return count;
}
} // namespace

extern "C" int fdatasync(int fd)
{
    noteSynced(fd);
    static const auto real = realCall<int (*)(int)>("fdatasync");
    return real(fd);
}

extern "C" int fsync(int fd)
{
    noteSynced(fd);
    static const auto real = realCall<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" int rename(const char *from, const char *to) noexcept
{
    {
        char *absolute = ::realpath(from, nullptr);
        const std::lock_guard lock(diskWatch().mutex);
        const bool synced = absolute && diskWatch().synced.count(absolute) > 0;
        diskWatch().renames.emplace_back(to, synced);
        ::free(absolute);
    }
    static const auto real = realCall<int (*)(const char *, const char *)>("rename");
    return real(from, to);
}

namespace {

constexpr char HammerFlag[] = "--hammer";

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QUuid projectNamed(const TaskStore &store, const QString &name)
{
    for (const AgentProject &project : store.listProjects(true)) {
        if (project.name == name)
            return project.id;
    }
    return {};
}

QStringList titles(const QList<AgentTask> &tasks)
{
    QStringList out;
    for (const AgentTask &task : tasks)
        out.append(task.title);
    return out;
}

QString writeStore(const QString &path, const QList<AgentProject> &projects,
                   const QList<AgentTask> &tasks = {})
{
    AgentStoreSnapshot snapshot;
    snapshot.projects = projects;
    snapshot.tasks = tasks;
    AtomicFile::write(path, JsonCoding::pretty(snapshot.toJson()));
    return path;
}

// The child process of killDuringWriteLeavesOldOrNewFile(): appends tasks titled 0, 1, 2, …
// with bulky notes, so that most of its time is spent writing, until it is killed.
int hammer(const QString &path)
{
    TaskStore store(path);
    const QUuid project = store.listProjects().first().id;
    const QString notes(4096, QLatin1Char('n'));
    for (qsizetype next = store.listTasks().size();; ++next) {
        store.createTask(project, QString::number(next), notes);
    }
}

// Snapshot of a store file that must read completely, as some version the hammer wrote: the
// titles are 0 … n-1 in order. Returns n, or -1.
int completeVersion(const QString &path)
{
    const Expected<AgentStoreSnapshot, QString> decoded = AgentStoreSnapshot::decode(readAll(path));
    if (!decoded)
        return -1;
    for (qsizetype i = 0; i < decoded->tasks.size(); ++i) {
        if (decoded->tasks.at(i).title != QString::number(i))
            return -1;
    }
    return int(decoded->tasks.size());
}

} // namespace

class TestTaskStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_fileCounter = 0;
    QString freshPath()
    {
        return m_dir.filePath(QStringLiteral("s%1/store.json").arg(++m_fileCounter));
    }

private Q_SLOTS:
    void firstStartSeedsProjectsAndWrites()
    {
        const QString path = freshPath();
        TaskStore store(path);
        const QList<AgentProject> projects = store.listProjects();
        QCOMPARE(projects.size(), 3);
        const QStringList expected {u"Home"_qs, u"Work"_qs, u"Shopping"_qs};
        const QStringList icons {u"house"_qs, u"briefcase"_qs, u"cart"_qs};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(projects[i].name, expected[i]);
            QCOMPARE(projects[i].icon, icons[i]);
            QCOMPARE(projects[i].sortOrder, qint64(i));
            QVERIFY(!projects[i].archived);
        }
        QVERIFY(store.listTasks().isEmpty() && store.listReminders().isEmpty());
        QVERIFY(QFile::exists(path));
        QCOMPARE(store.loadReport().status, AgentStoreLoadReport::Status::Missing);

        AppPaths::setBaseDirectoriesForTesting(m_dir.filePath(u"data"_qs),
                                               m_dir.filePath(u"cache"_qs));
        QCOMPARE(TaskStore::defaultFilePath(), m_dir.filePath(u"data/Brimlet/Agent/store.json"_qs));
        AppPaths::setBaseDirectoriesForTesting({}, {});
    }

    // A power loss right after a write leaves the old file or the new one, never an empty one:
    // each new file is on disk before it is renamed over the old.
    void everyWriteIsOnDiskBeforeItTakesTheName()
    {
        const QString path = freshPath();
        const std::string target = QFile::encodeName(path).toStdString();
        {
            const std::lock_guard lock(diskWatch().mutex);
            diskWatch().renames.clear();
        }
        TaskStore store(path);
        QVERIFY(store.createTask(store.listProjects().first().id, u"Buy milk"_qs));
        const std::lock_guard lock(diskWatch().mutex);
        int renamed = 0;
        for (const auto &[to, synced] : diskWatch().renames) {
            if (to != target)
                continue;
            ++renamed;
            QVERIFY2(synced, "a store file took its name before it was on disk");
        }
        QCOMPARE(renamed, 2); // the seeds, then the task
    }

    // Tasks are the user's alone: the file is owner-only from its first write on, an older,
    // looser one is tightened by the next write, and a folder the store makes is owner-only.
    void fileIsOwnerOnly()
    {
        const QString path = freshPath();
        const QString folder = QFileInfo(path).absolutePath();
        TaskStore store(path);
        QVERIFY(QFile::exists(path));
        // group and others: the low six bits of the mode
        const auto othersMay = [](const QString &file) {
            return QFileInfo(file).permissions() & QFileDevice::Permissions(0x0077);
        };
        QCOMPARE(othersMay(path), QFileDevice::Permissions());
        QCOMPARE(othersMay(folder), QFileDevice::Permissions());

        QFile::setPermissions(path,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        QVERIFY(store.createTask(store.listProjects().first().id, u"Call the bank"_qs));
        QCOMPARE(othersMay(path), QFileDevice::Permissions());
        QVERIFY(QFileInfo(path).isWritable());
    }

    void seedingRenumbersOnlyTheThreeSeeds()
    {
        const QUuid home = QUuid::createUuid(), work = QUuid::createUuid(),
                    shop = QUuid::createUuid();
        {
            const QString path = writeStore(freshPath(),
                                            {{home, u"Home"_qs, std::nullopt, 5, false},
                                             {work, u"Work"_qs, u"star"_qs, 6, false},
                                             {shop, u"Shopping"_qs, std::nullopt, 7, false}});
            TaskStore store(path);
            const QList<AgentProject> projects = store.listProjects();
            QCOMPARE(projects.size(), 3);
            QCOMPARE(projects[0], (AgentProject {home, u"Home"_qs, u"house"_qs, 0, false}));
            QCOMPARE(projects[1], (AgentProject {work, u"Work"_qs, u"star"_qs, 1, false}));
            QCOMPARE(projects[2], (AgentProject {shop, u"Shopping"_qs, u"cart"_qs, 2, false}));
        }
        {
            // "Home" renamed by the user: a new Home is added and nothing is renumbered
            const QUuid renamed = QUuid::createUuid();
            const QString path = writeStore(freshPath(),
                                            {{renamed, u"Дом"_qs, std::nullopt, 0, false},
                                             {work, u"Work"_qs, std::nullopt, 1, false},
                                             {shop, u"Shopping"_qs, std::nullopt, 2, false}});
            TaskStore store(path);
            const QList<AgentProject> projects = store.listProjects();
            QCOMPARE(projects.size(), 4);
            QCOMPARE(projects[0].id, renamed); // equal order: stored first
            QCOMPARE(projects[1].name, u"Home"_qs);
            QCOMPARE(projects[1].sortOrder, 0);
            QVERIFY(!projects[2].icon); // not given icons either
        }
    }

    // The store's queue thread starts with its first operation, not when the store is made at
    // start, and the store ends cleanly either way.
    void queueThreadStartsWithTheFirstOperation()
    {
        const QString label = QStringLiteral("app.brimlet.task-store");
        const QString path = freshPath();
        {
            TaskStore unused(path);
            QCOMPARE(threadsNamed(label), 0);
        }
        TaskStore store(path);
        QCOMPARE(threadsNamed(label), 0);
        QVERIFY(store.createTask(projectNamed(store, u"Home"_qs), u"first"_qs));
        QCOMPARE(threadsNamed(label), 1);
        QCOMPARE(titles(store.listTasks()), QStringList {u"first"_qs});
    }

    void createAndListTasks()
    {
        ScopedFakeClock clock;
        TaskStore store(freshPath());
        const QUuid home = projectNamed(store, u"Home"_qs);
        const QUuid work = projectNamed(store, u"Work"_qs);

        const auto first = store.createTask(home, u"  untrimmed "_qs);
        QVERIFY(first);
        QCOMPARE(first->sortOrder, 0);
        QCOMPARE(first->title, u"  untrimmed "_qs);
        QCOMPARE(first->status, AgentTaskStatus::Open);
        QCOMPARE(first->createdAt, clock.now());
        QCOMPARE(first->updatedAt, clock.now());

        // the next order follows the largest of the project, whatever the status
        AgentTask seven = *store.createTask(home, u"seven"_qs);
        seven.sortOrder = 7;
        seven.status = AgentTaskStatus::Done;
        QVERIFY(store.updateTask(seven));
        AgentTask three = *store.createTask(home, u"three"_qs);
        three.sortOrder = 3;
        QVERIFY(store.updateTask(three));
        QCOMPARE(store.createTask(home, u"eight"_qs)->sortOrder, 8);
        QCOMPARE(store.createTask(work, u"other project"_qs)->sortOrder, 0);

        QCOMPARE(titles(store.listTasks(home)),
                 (QStringList {u"  untrimmed "_qs, u"three"_qs, u"seven"_qs, u"eight"_qs}));
        QCOMPARE(titles(store.listTasks(home, AgentTaskStatus::Open)),
                 (QStringList {u"  untrimmed "_qs, u"three"_qs, u"eight"_qs}));
        QCOMPARE(store.listTasks().size(), 5);

        // equal orders sort by creation time
        clock.advance(std::chrono::seconds(1));
        AgentTask later = *store.createTask(work, u"later"_qs);
        later.sortOrder = -1;
        QVERIFY(store.updateTask(later));
        clock.setNow(clock.now().addSecs(-60));
        AgentTask earlier = *store.createTask(work, u"earlier"_qs);
        earlier.sortOrder = -1;
        QVERIFY(store.updateTask(earlier));
        QCOMPARE(titles(store.listTasks(work)).mid(0, 2),
                 (QStringList {u"earlier"_qs, u"later"_qs}));
    }

    void mutationsStampUpdatedAtAndWriteThrough()
    {
        ScopedFakeClock clock;
        const QString path = freshPath();
        TaskStore store(path);
        const QUuid home = projectNamed(store, u"Home"_qs);
        const QUuid shop = projectNamed(store, u"Shopping"_qs);
        const AgentTask task = *store.createTask(home, u"milk"_qs, u"2%"_qs, clock.now().addDays(1),
                                                 true, AgentTaskSource::Voice, u"купить молоко"_qs);
        clock.advance(std::chrono::minutes(5));
        QVERIFY(store.setTaskStatus(task.id, AgentTaskStatus::Done));
        QCOMPARE(store.task(task.id)->updatedAt, clock.now());
        QCOMPARE(store.task(task.id)->createdAt, task.createdAt);

        clock.advance(std::chrono::minutes(5));
        QVERIFY(store.moveTask(task.id, shop));
        const AgentTask moved = *store.task(task.id);
        QCOMPARE(moved.projectId, shop);
        QCOMPARE(moved.sortOrder, task.sortOrder);
        QCOMPARE(moved.updatedAt, clock.now());

        // the file holds every change as soon as the call returns
        TaskStore reread(path);
        QCOMPARE(*reread.task(task.id), moved);
    }

    void reorderNumbersOpenTasksByPosition()
    {
        TaskStore store(freshPath());
        const QUuid home = projectNamed(store, u"Home"_qs);
        const QUuid work = projectNamed(store, u"Work"_qs);
        const AgentTask a = *store.createTask(home, u"a"_qs);
        const AgentTask done = *store.createTask(home, u"done"_qs);
        const AgentTask c = *store.createTask(home, u"c"_qs);
        const AgentTask elsewhere = *store.createTask(work, u"elsewhere"_qs);
        QVERIFY(store.setTaskStatus(done.id, AgentTaskStatus::Done));

        store.reorderTasks({c.id, done.id, QUuid::createUuid(), a.id, elsewhere.id}, home);
        QCOMPARE(store.task(c.id)->sortOrder, 0);
        QCOMPARE(store.task(done.id)->sortOrder, done.sortOrder);
        QCOMPARE(store.task(a.id)->sortOrder, 3);
        QCOMPARE(store.task(elsewhere.id)->sortOrder, elsewhere.sortOrder);
    }

    void remindersKeepOnePerTask()
    {
        const QString path = freshPath();
        TaskStore store(path);
        const QUuid home = projectNamed(store, u"Home"_qs);
        const AgentTask first = *store.createTask(home, u"first"_qs);
        const AgentTask second = *store.createTask(home, u"second"_qs);
        const QDateTime fire = QDateTime::fromString(u"2026-03-04T07:00:00Z"_qs, Qt::ISODate);

        const AgentReminder r1 {QUuid::createUuid(), first.id, fire, {15}, true, std::nullopt};
        const AgentReminder r2 {QUuid::createUuid(), second.id, fire, {}, false, std::nullopt};
        QCOMPARE(*store.upsertReminder(r1), r1);
        QVERIFY(store.upsertReminder(r2));
        // same id: replaced in place
        AgentReminder r1b = r1;
        r1b.advanceMinutes = {5, 15};
        QVERIFY(store.upsertReminder(r1b));
        QCOMPARE(store.listReminders(), (QList<AgentReminder> {r1b, r2}));
        QCOMPARE(store.listReminders(true), (QList<AgentReminder> {r1b}));
        // a new id for a task that has one: the old goes, the new is appended
        const AgentReminder r3 {QUuid::createUuid(), first.id, fire.addDays(1), {15}, true,
                                std::nullopt};
        QVERIFY(store.upsertReminder(r3));
        QCOMPARE(store.listReminders(), (QList<AgentReminder> {r2, r3}));
        QCOMPARE(store.reminderForTask(first.id), r3);
        QCOMPARE(store.reminder(r2.id), r2);

        QVERIFY(store.deleteTask(first.id));
        QVERIFY(!store.task(first.id));
        QCOMPARE(store.listReminders(), (QList<AgentReminder> {r2}));
        QVERIFY(store.deleteReminder(r2.id));
        QVERIFY(store.listReminders().isEmpty());
        QCOMPARE(TaskStore(path).listTasks().size(), 1);
    }

    // Every failure names the identifier in upper case, changes nothing and writes nothing.
    void failuresChangeNothing()
    {
        const QString path = freshPath();
        TaskStore store(path);
        const QUuid home = projectNamed(store, u"Home"_qs);
        const AgentTask task = *store.createTask(home, u"task"_qs);
        const QUuid unknown = QUuid::fromString(u"a1b2c3d4-e5f6-4789-abcd-ef0123456789"_qs);
        const QString id = u"A1B2C3D4-E5F6-4789-ABCD-EF0123456789"_qs;
        AgentTask stray = task;
        stray.id = unknown;
        AgentTask homeless = task;
        homeless.projectId = unknown;
        const AgentReminder orphan {
            QUuid::createUuid(), unknown, QDateTime::currentDateTimeUtc(), {}, true, {}};

        const QByteArray before = readAll(path);
        const QList<std::pair<QString, TaskStoreError>> cases {
            {u"Project not found: "_qs + id, store.createTask(unknown, u"x"_qs).error()},
            {u"Task not found: "_qs + id, store.updateTask(stray).error()},
            {u"Project not found: "_qs + id, store.updateTask(homeless).error()},
            {u"Task not found: "_qs + id,
             store.setTaskStatus(unknown, AgentTaskStatus::Done).error()},
            {u"Task not found: "_qs + id, store.deleteTask(unknown).error()},
            {u"Project not found: "_qs + id, store.moveTask(unknown, unknown).error()},
            {u"Task not found: "_qs + id, store.moveTask(unknown, home).error()},
            {u"Task not found: "_qs + id, store.upsertReminder(orphan).error()},
            {u"Reminder not found: "_qs + id, store.deleteReminder(unknown).error()},
            {u"Project still has open tasks: "_qs + id,
             TaskStoreError {TaskStoreError::Kind::ProjectHasOpenTasks, unknown, {}}},
        };
        for (const auto &[text, error] : cases) {
            QCOMPARE(error.description(), text);
            QCOMPARE(error.id, unknown);
        }
        QCOMPARE(readAll(path), before);
        QCOMPARE(store.listTasks(), QList<AgentTask> {task});
    }

    void restartKeepsEverythingBytesAndWholeSeconds()
    {
        const QString path = freshPath();
        AgentTask created;
        {
            TaskStore store(path);
            created = *store.createTask(projectNamed(store, u"Work"_qs), u"report"_qs);
        }
        const QByteArray written = readAll(path);
        TaskStore reread(path);
        QCOMPARE(reread.loadReport().status, AgentStoreLoadReport::Status::Loaded);
        // the start-up rewrite of an unchanged store is byte-identical
        QCOMPARE(readAll(path), written);
        const AgentTask back = *reread.task(created.id);
        QCOMPARE(back.createdAt.toSecsSinceEpoch(), created.createdAt.toSecsSinceEpoch());
        QCOMPARE(back.createdAt.time().msec(), 0);
        AgentTask wholeSeconds = created;
        wholeSeconds.createdAt = back.createdAt;
        wholeSeconds.updatedAt = back.updatedAt;
        QCOMPARE(back, wholeSeconds);
    }

    // At start the file is brought to the program's own form (seeds added, keys in order,
    // pretty); a file already in it is left alone, only made owner-only.
    void startUpWritesOnlyWhatDiffers()
    {
        const auto inode = [](const QString &file) {
            struct stat status
            {
            };
            return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? status.st_ino
                                                                             : ino_t(0);
        };
        const QString path = freshPath();
        {
            TaskStore store(path);
        }
        const QByteArray own = readAll(path);
        QFile::setPermissions(path,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        const ino_t before = inode(path);
        {
            TaskStore store(path);
            QCOMPARE(store.listProjects().size(), 3);
        }
        QCOMPARE(inode(path), before);
        QCOMPARE(readAll(path), own);
        QCOMPARE(QFileInfo(path).permissions() & QFileDevice::Permissions(0x0077),
                 QFileDevice::Permissions());

        // the file carries the stamp of a file left as written, so the next start need not
        // compare it; a file written by anyone else, or changed since, does not
        QVERIFY(AgentStoreFile(path).isAsWritten());
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(file.size() - 1));
            QVERIFY(file.write("}") == 1); // the same byte again
        }
        QVERIFY(!AgentStoreFile(path).isAsWritten());
        {
            TaskStore store(path);
        }
        QCOMPARE(inode(path), before);
        QVERIFY(AgentStoreFile(path).isAsWritten());
        QVERIFY(AtomicFile::write(path, own));
        QVERIFY(!AgentStoreFile(path).isAsWritten());

        // the same content written compactly is rewritten in the program's form
        QVERIFY(AtomicFile::write(path, JsonCoding::compact(*JsonCoding::parseObject(own))));
        {
            TaskStore store(path);
        }
        QCOMPARE(readAll(path), own);
        // a seed missing is added to the file
        writeStore(path, AgentStoreSnapshot::decode(own)->projects.mid(1));
        {
            TaskStore store(path);
        }
        QCOMPARE(AgentStoreSnapshot::decode(readAll(path))->projects.size(), 3);
    }

    // A save writes the records that did not change as they stand and encodes only the others:
    // after every kind of change, a failed one among them, the file is still exactly the
    // program's encoding of the whole content, and it reads back as the store holds it; from a
    // file read as the program wrote it (whose records' bytes are taken as they are) and from one
    // in another form.
    void savesWriteTheWholeContentInTheProgramsForm_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::newRow("the program's own file") << false;
        QTest::newRow("a compact file") << true;
    }

    void savesWriteTheWholeContentInTheProgramsForm()
    {
        QFETCH(bool, compact);
        ScopedFakeClock clock;
        const QString path = freshPath();
        {
            TaskStore store(path);
            const QUuid home = projectNamed(store, u"Home"_qs);
            for (const QString &title :
                 {u"plain"_qs, u"a \"quote\", a\\back\nline"_qs,
                  u"купить молоко 🥛"_qs, QChar(1) + u" control"_qs})
                QVERIFY(store.createTask(home, title, title + u" notes"_qs));
        }
        if (compact)
            QVERIFY(AtomicFile::write(
                path, JsonCoding::compact(*JsonCoding::parseObject(readAll(path)))));

        TaskStore store(path);
        const QUuid home = projectNamed(store, u"Home"_qs);
        const QUuid work = projectNamed(store, u"Work"_qs);
        const QList<AgentTask> tasks = store.listTasks();
        const auto check = [&](const char *step) {
            const QByteArray file = readAll(path);
            const Expected<AgentStoreSnapshot, QString> decoded = AgentStoreSnapshot::decode(file);
            QVERIFY2(decoded, step);
            QVERIFY2(decoded->encode() == file, step);
            TaskStore reread(path);
            QVERIFY2(reread.listTasks() == store.listTasks(), step);
            QVERIFY2(reread.listReminders() == store.listReminders(), step);
            QVERIFY2(reread.listProjects(true) == store.listProjects(true), step);
        };
        check("opened");
        clock.advance(std::chrono::seconds(1));
        AgentTask renamed = tasks.at(1);
        renamed.title = u"renamed \"again\" ✓"_qs;
        QVERIFY(store.updateTask(renamed));
        check("updateTask");
        QVERIFY(store.setTaskStatus(tasks.at(2).id, AgentTaskStatus::Done));
        check("setTaskStatus");
        const AgentReminder reminder {
            QUuid::createUuid(), tasks.at(3).id, clock.now().addDays(1), {15}, true, std::nullopt};
        QVERIFY(store.upsertReminder(reminder));
        check("upsertReminder");
        {
            const UnwritableFolder readOnly(QFileInfo(path).absolutePath());
            QVERIFY(!store.moveTask(tasks.at(0).id, work));
            QVERIFY(!store.deleteTask(tasks.at(3).id));
        }
        QVERIFY(store.createTask(work, u"after a failed save"_qs));
        check("createTask after failed saves");
        QVERIFY(store.reorderTasks({tasks.at(3).id, tasks.at(0).id}, home));
        check("reorderTasks");
        QVERIFY(store.deleteTask(tasks.at(3).id));
        check("deleteTask with its reminder");
        QVERIFY(store.deleteTask(tasks.at(0).id));
        check("deleteTask of the first");
    }

    // A file that does not read as a whole is unreadable: one bad record is enough. The store
    // starts from the seeds and keeps the original aside before it writes.
    void damagedFilesAreKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");

        const QString good = u"{\"id\":\"C0FFEE00-1234-4ABC-9DEF-0123456789AB\",\"projectId\":"
                             "\"0B1E5C1A-2D3F-4A5B-8C6D-7E8F9A0B1C2D\",\"title\":\"keep me\","
                             "\"status\":\"open\",\"createdAt\":\"2026-03-02T09:00:00Z\","
                             "\"updatedAt\":\"2026-03-02T09:00:00Z\"}"_qs;
        const QString bad = QString(good)
                                .replace(u"\"open\""_qs, u"\"archived\""_qs)
                                .replace(u"C0FFEE00"_qs, u"C0FFEE01"_qs);
        const QByteArray valid
            = (u"{\"projects\":[],\"reminders\":[],\"tasks\":["_qs + good + u"]}"_qs).toUtf8();
        QTest::newRow("truncated") << valid.left(valid.size() / 2);
        QTest::newRow("not JSON") << QByteArray("my tasks: milk, bread");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("one bad record among good ones")
            << (u"{\"projects\":[],\"reminders\":[],\"tasks\":["_qs + good + u","_qs + bad
                + u"]}"_qs)
                   .toUtf8();
        QTest::newRow("a list missing")
            << (u"{\"projects\":[],\"tasks\":["_qs + good + u"]}"_qs).toUtf8();
    }

    void damagedFilesAreKeptAside()
    {
        QFETCH(QByteArray, content);

        const QString path = freshPath();
        QVERIFY(AtomicFile::write(path, content));
        TaskStore store(path);

        const AgentStoreLoadReport report = store.loadReport();
        QCOMPARE(report.status, AgentStoreLoadReport::Status::Unreadable);
        QVERIFY(!report.problem.isEmpty());
        // the original is kept, byte for byte, under its own name
        QVERIFY(report.movedAsidePath.startsWith(path + u".unreadable-"_qs));
        QCOMPARE(readAll(report.movedAsidePath), content);
        // the store starts from the seeds alone, and its new file reads completely
        QVERIFY(store.listTasks().isEmpty());
        QCOMPARE(store.listProjects().size(), 3);
        QCOMPARE(TaskStore(path).loadReport().status, AgentStoreLoadReport::Status::Loaded);
    }

    // A change the file cannot take fails with the reason, is undone in memory and leaves the
    // file as it was; once the folder takes files again the next change is saved.
    void failedWriteUndoesTheChange()
    {
        ScopedFakeClock clock;
        const QString path = freshPath();
        auto store = std::make_unique<TaskStore>(path);
        const QUuid home = projectNamed(*store, u"Home"_qs);
        const QUuid work = projectNamed(*store, u"Work"_qs);
        const AgentTask task = *store->createTask(home, u"task"_qs);
        const AgentTask other = *store->createTask(home, u"other"_qs);
        const AgentReminder reminder {
            QUuid::createUuid(), task.id, clock.now().addDays(1), {15}, true, std::nullopt};
        QVERIFY(store->upsertReminder(reminder));
        const QByteArray before = readAll(path);
        const QList<AgentTask> tasksBefore = store->listTasks();
        clock.advance(std::chrono::minutes(1));
        AgentTask renamed = task;
        renamed.title = u"renamed"_qs;
        AgentReminder moved = reminder;
        moved.fireAt = moved.fireAt.addDays(1);

        const std::vector<std::pair<const char *, std::function<TaskStoreError()>>> changes {
            {"createTask", [&] { return store->createTask(home, u"new"_qs).error(); }},
            {"updateTask", [&] { return store->updateTask(renamed).error(); }},
            {"setTaskStatus",
             [&] { return store->setTaskStatus(task.id, AgentTaskStatus::Done).error(); }},
            {"deleteTask", [&] { return store->deleteTask(task.id).error(); }},
            {"moveTask", [&] { return store->moveTask(task.id, work).error(); }},
            {"reorderTasks",
             [&] {
                 return store->reorderTasks({other.id, task.id}, home).error();
             }},
            {"upsertReminder", [&] { return store->upsertReminder(moved).error(); }},
            {"deleteReminder", [&] { return store->deleteReminder(reminder.id).error(); }},
        };
        {
            const UnwritableFolder readOnly(QFileInfo(path).absolutePath());
            for (const auto &[name, change] : changes) {
                const TaskStoreError error = change();
                QCOMPARE(error.kind, TaskStoreError::Kind::SaveFailed);
                QVERIFY2(error.description().startsWith(u"Could not save: "_qs), name);
                QVERIFY2(error.description().size() > 16, name); // a reason follows
                QVERIFY2(store->listTasks() == tasksBefore, name);
                QVERIFY2(store->listReminders() == QList<AgentReminder> {reminder}, name);
                QVERIFY2(readAll(path) == before, name);
            }
        }
        QVERIFY(store->setTaskStatus(task.id, AgentTaskStatus::Done));
        store.reset();
        TaskStore reread(path);
        QCOMPARE(reread.task(task.id)->status, AgentTaskStatus::Done);
        QCOMPARE(reread.task(task.id)->title, task.title);
        QCOMPARE(reread.listTasks().size(), 2);
    }

    // Writers on several threads at once, each waiting for its own call: no update is lost and
    // each task gets its own position.
    void concurrentWritersLoseNothing()
    {
        const QString path = freshPath();
        TaskStore store(path);
        const QUuid home = projectNamed(store, u"Home"_qs);
        constexpr int Writers = 4;
        constexpr int PerWriter = 40;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int w = 0; w < Writers; ++w) {
            threads.emplace_back(QThread::create([&store, home, w] {
                for (int i = 0; i < PerWriter; ++i) {
                    const auto task = store.createTask(home, QStringLiteral("%1-%2").arg(w).arg(i));
                    store.setTaskStatus(task->id, AgentTaskStatus::Done);
                }
            }));
            threads.back()->start();
        }
        // the main thread writes meanwhile, as the island would
        for (int i = 0; i < PerWriter; ++i)
            QVERIFY(store.createTask(home, QStringLiteral("main-%1").arg(i)));
        for (auto &thread : threads)
            QVERIFY(thread->wait(60000));

        constexpr int Total = (Writers + 1) * PerWriter;
        const QList<AgentTask> tasks = TaskStore(path).listTasks(home);
        QCOMPARE(tasks.size(), Total);
        for (int i = 0; i < Total; ++i)
            QCOMPARE(tasks[i].sortOrder, qint64(i));
        QCOMPARE(TaskStore(path).listTasks(home, AgentTaskStatus::Done).size(),
                 Writers * PerWriter);
    }

    // The list of all tasks a screen keeps is the store's as it was when taken: later changes
    // on either side leave the other as it is.
    void allTasksIsASnapshot()
    {
        TaskStore store(freshPath());
        const QUuid home = projectNamed(store, u"Home"_qs);
        const AgentTask first = *store.createTask(home, u"first"_qs);
        QList<AgentTask> taken = store.allTasks();
        QVERIFY(store.setTaskStatus(first.id, AgentTaskStatus::Done));
        QVERIFY(store.createTask(home, u"second"_qs));
        QCOMPARE(titles(taken), QStringList {u"first"_qs});
        QCOMPARE(taken.first().status, AgentTaskStatus::Open);
        taken.first().title = u"changed here"_qs;
        QCOMPARE(titles(store.allTasks()), (QStringList {u"first"_qs, u"second"_qs}));
        QCOMPARE(store.task(first.id)->status, AgentTaskStatus::Done);
    }

    // Changes posted without waiting run in the order they were handed in, after the operations
    // before them, each future giving its change's result; those still queued when the store goes
    // run before it does, so nothing handed in is lost.
    void postedChangesRunInOrderAndAreKept()
    {
        const QString path = freshPath();
        QList<QFuture<Expected<AgentTask, TaskStoreError>>> created;
        QFuture<Expected<void, TaskStoreError>> missing;
        {
            TaskStore store(path);
            const QUuid home = projectNamed(store, u"Home"_qs);
            for (int i = 0; i < 5; ++i) {
                created.append(store.post(
                    [&store, home, i] { return store.createTask(home, QString::number(i)); }));
            }
            missing = store.post([&store] { return store.deleteTask(QUuid::createUuid()); });
            QCOMPARE(created.first().result()->title, u"0"_qs);
        }
        QVERIFY(missing.isFinished() && !missing.result());
        QCOMPARE(missing.result().error().kind, TaskStoreError::Kind::TaskNotFound);
        QCOMPARE(created.last().result()->sortOrder, 4);
        QCOMPARE(titles(TaskStore(path).listTasks()),
                 (QStringList {u"0"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs}));
    }

    // A writer killed at any moment leaves the old or the new file, never a mix: a child
    // process appends tasks in a loop and is killed several times while the test keeps reading.
    void killDuringWriteLeavesOldOrNewFile()
    {
        const QString path = freshPath();
        int last = 0;
        for (int round = 0; round < 5; ++round) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QLatin1String(HammerFlag), path});
            QVERIFY(child.waitForStarted());
            // every read while the child writes sees a complete version
            int seen = last;
            bool torn = false;
            const int target = last + 20 + round * 7;
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    if (!QFile::exists(path))
                        return false;
                    const int version = completeVersion(path);
                    torn = version < 0;
                    seen = std::max(seen, version);
                    return torn || seen >= target;
                }(),
                30000);
            QVERIFY2(!torn, "a reader saw a half-written store");
            child.kill();
            QVERIFY(child.waitForFinished());
            const int afterKill = completeVersion(path);
            QVERIFY2(afterKill >= seen, "the killed writer left a half-written store");
            last = afterKill;
        }
        // what a killed write left beside the file goes at the next start
        AtomicFile::removeInterruptedWrites(QFileInfo(path).absolutePath());
        QCOMPARE(QDir(QFileInfo(path).absolutePath())
                     .entryList(QDir::Files | QDir::Hidden)
                     .filter(QFileInfo(path).fileName()),
                 QStringList {QFileInfo(path).fileName()});
        TaskStore store(path);
        QCOMPARE(store.loadReport().status, AgentStoreLoadReport::Status::Loaded);
        QCOMPARE(store.listTasks().size(), last);
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], HammerFlag) == 0) {
        QCoreApplication app(argc, argv);
        return hammer(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestTaskStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_taskstore.moc"
