/*
 * Checks how a file is handed to another program: which command an Exec line turns into, which
 * application is found, and whether a launch is reported truthfully. The first tests call the
 * static parsing functions on plain text. The later ones use real files in one shared temporary
 * folder, start real processes and wait for the coroutine's answer. Environment variables steer
 * the lookups there, so they are set before the launcher is created.
 */
#include "Platform/Desktop/ApplicationLauncher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Makes the parent folders as needed and replaces older content. QVERIFY returns from this helper
// alone, so after a failed open the calling test is marked as failed but runs on.
void writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    // Adds the owner's execute bit to the rights the file already has.
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
}

} // namespace

// Opening a file with a chosen application (its desktop entry's Exec line) or the desktop's
// opener, and saying whether that really happened.
class TestApplicationLauncher : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests of the class, so files written by one are still there for the next; the
    // tests use different names.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void commandFor_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("command");
        // The space shows two things: a path must stay one argument, and a URL must carry it as
        // %20.
        const QString file = QStringLiteral("/data/my pkg.mcpb");
        QTest::newRow("file code") << "claude %f" << QStringList {"claude", file};
        QTest::newRow("url code") << "claude --open %U"
                                  << QStringList {"claude", "--open", "file:///data/my%20pkg.mcpb"};
        QTest::newRow("quoted program")
            << "\"/opt/My App/run\" --flag %F" << QStringList {"/opt/My App/run", "--flag", file};
        // Without the C++ escapes the line reads: run "say \"hi\"" %f. The quotes group the words
        // and the backslashes keep the inner quotes.
        QTest::newRow("escaped quote in quotes")
            << "run \"say \\\"hi\\\"\" %f" << QStringList {"run", "say \"hi\"", file};
        QTest::newRow("other codes dropped") << "app %i %c %k %f" << QStringList {"app", file};
        // A doubled percent sign gives a single one: 50%% becomes 50%.
        QTest::newRow("literal percent")
            << "app --pct=50%% %f" << QStringList {"app", "--pct=50%", file};
        QTest::newRow("no file code: appended") << "app" << QStringList {"app", file};
        // An unclosed quote makes the whole line invalid, and the empty list means that there is
        // no command to run.
        QTest::newRow("open quote") << "app \"half" << QStringList {};
        QTest::newRow("empty") << "" << QStringList {};
    }

    void commandFor()
    {
        QFETCH(QString, exec);
        QFETCH(QStringList, command);
        QCOMPARE(DesktopApplicationLauncher::commandFor(exec, QStringLiteral("/data/my pkg.mcpb")),
                 command);
    }

    void execLineOfTheEntryGroup()
    {
        // Traps for a simple search: Exec keys in groups before and after the right one, a key
        // that merely begins with Exec, spaces around the equals sign, and \s, which stands for a
        // space.
        const QByteArray entry = "[Desktop Action new]\nExec=other --new\n"
                                 "[Desktop Entry]\nName=Claude\nExecutable=no\n"
                                 "Exec = /opt/Claude\\sDesktop/claude %u\n"
                                 "[Desktop Action quit]\nExec=quit\n";
        QCOMPARE(DesktopApplicationLauncher::execLine(entry),
                 QStringLiteral("/opt/Claude Desktop/claude %u"));
        QCOMPARE(DesktopApplicationLauncher::execLine("[Desktop Entry]\nName=x\n"), QString());
    }

    void findsEntriesThenTheFixedProgram()
    {
        // Both search roots point into the temporary folder, so applications installed on the
        // machine cannot affect the result.
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("share")).toUtf8());
        qputenv("XDG_DATA_DIRS", m_dir.filePath(QStringLiteral("system")).toUtf8());
        DesktopApplicationLauncher launcher;
        const QString program = m_dir.filePath(QStringLiteral("opt/claude"));
        // Neither the entry nor the program exists yet, so there is nothing to find.
        QCOMPARE(launcher.findApplication({QStringLiteral("a.desktop")}, program), std::nullopt);

        writeFile(program, "#!/bin/sh\n", /*executable=*/true);
        QCOMPARE(launcher.findApplication({QStringLiteral("a.desktop")}, program), program);

        const QString second = m_dir.filePath(QStringLiteral("system/applications/b.desktop"));
        writeFile(second, "[Desktop Entry]\nExec=b %f\n");
        // The first entry is still missing, so the second one is found, and it wins although the
        // fixed program exists by now.
        QCOMPARE(launcher.findApplication(
                     {QStringLiteral("a.desktop"), QStringLiteral("b.desktop")}, program),
                 second);
    }

    void startsTheEntrysProgramOnTheFile()
    {
        DesktopApplicationLauncher launcher;
        const QString entry = m_dir.filePath(QStringLiteral("touch.desktop"));
        const QString target = m_dir.filePath(QStringLiteral("opened by touch"));
        writeFile(entry, "[Desktop Entry]\nExec=touch %f\n");
        QVERIFY(QCoro::waitFor(launcher.openWith(entry, target)));
        // A true answer means that the program was started, not that it has finished, so the file
        // is waited for.
        QTRY_VERIFY(QFileInfo::exists(target));

        const QString broken = m_dir.filePath(QStringLiteral("broken.desktop"));
        writeFile(broken, "[Desktop Entry]\nExec=/no/such/program %f\n");
        // The entry is readable but its program cannot be started. The next check covers an entry
        // that does not exist at all.
        QVERIFY(!QCoro::waitFor(launcher.openWith(broken, target)));
        QVERIFY(!QCoro::waitFor(
            launcher.openWith(m_dir.filePath(QStringLiteral("gone.desktop")), target)));
    }

    void theOpenersAnswerCounts_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("opened");
        QTest::newRow("handed over") << 0 << true;
        QTest::newRow("no application for the type") << 3 << false;
        QTest::newRow("the application failed") << 4 << false;
    }

    // Puts a script named xdg-open in the place of the real one; its exit code is the row's, and
    // just 0 may count as opened.
    void theOpenersAnswerCounts()
    {
        QFETCH(int, exitCode);
        QFETCH(bool, opened);
        const QString bin = m_dir.filePath(QStringLiteral("bin"));
        writeFile(bin + QStringLiteral("/xdg-open"),
                  QStringLiteral("#!/bin/sh\nexit %1\n").arg(exitCode).toUtf8(), true);
        const QByteArray path = qgetenv("PATH");
        // PATH holds this one folder, so the real opener cannot be found. The script still runs
        // because it names /bin/sh in full and exit is built into the shell.
        qputenv("PATH", bin.toUtf8());
        DesktopApplicationLauncher launcher;
        const bool result = QCoro::waitFor(launcher.openWithDefault(QStringLiteral("/tmp/x.mcpb")));
        // Restored before the comparison, which leaves the function when it fails and would
        // otherwise leave the short PATH to later code.
        qputenv("PATH", path);
        QCOMPARE(result, opened);
    }
};

QTEST_GUILESS_MAIN(TestApplicationLauncher)
#include "tst_applicationlauncher.moc"
