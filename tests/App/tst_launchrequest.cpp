/*
 * Checks how command-line arguments become a LaunchRequest, first in-process and then by starting
 * the built program. parse() runs a table of argument lists through LaunchRequest::parse() and
 * compares kind, action and the action meant for a running instance. The launch tests go through
 * runWithoutDisplay(), which strips the display settings from the child's environment and gives it
 * a private data folder. One of them holds a SingleInstance in this process, so that the child
 * finds a running instance to hand its request to.
 */
#include "App/LaunchRequest.h"
#include "Platform/Process/SingleInstance.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run
{
    // A crash is reported as -1, which no normal exit can give on Unix, where codes run from 0 to
    // 255.
    int exitCode = -1;
    QString out;
    QString err;
};

// The program as a launch without any display runs it: no X or Wayland display, no platform
// chosen, and a session bus that cannot be reached, with its data in `dataHome`. Events are
// served meanwhile (an instance of this process may answer the launch).
Run runWithoutDisplay(const QString &program, const QStringList &arguments, const QString &dataHome)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes as well, since a platform named there, such as offscreen, would let the
    // GUI start without a display.
    for (const QString &name : {u"DISPLAY"_qs, u"WAYLAND_DISPLAY"_qs, u"QT_QPA_PLATFORM"_qs})
        environment.remove(name);
    // The address is set to a dead path rather than removed, because without one the D-Bus library
    // may look for a session bus by itself.
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, u"unix:path=/nonexistent/bus"_qs);
    environment.insert(u"XDG_DATA_HOME"_qs, dataHome);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    const QDeadlineTimer deadline(60'000);
    // Waits in slices of 10 ms with event processing in between. One long wait would block this
    // thread, and a SingleInstance living here could not answer the child.
    while (!process.waitForFinished(10) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (process.state() != QProcess::NotRunning)
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

class TestLaunchRequest : public QObject
{
    Q_OBJECT

    // built beside the tests: <build>/src/brimlet
    QString m_program = QCoreApplication::applicationDirPath() + u"/../src/brimlet"_qs;

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("action");
        // What a second launch asks of the instance already running. It differs from "action"
        // where that is empty: the rows without a valid action all expect "toggleIsland".
        QTest::addColumn<QString>("forRunningInstance");

        // The kinds travel as int, so the enum needs no metatype for the data table.
        const int run = int(LaunchRequest::Kind::Run);
        const int error = int(LaunchRequest::Kind::Error);
        QTest::newRow("plain start; a second one toggles") << QStringList {} << run << ""
                                                           << "toggleIsland";
        QTest::newRow("settings") << QStringList {"--settings"} << run << "openSettings"
                                  << "openSettings";
        QTest::newRow("toggle") << QStringList {"--toggle-island"} << run << "toggleIsland"
                                << "toggleIsland";
        // Each option is valid alone, but together they are an error, and neither of the two
        // actions is kept.
        QTest::newRow("both at once")
            << QStringList {"--settings", "--toggle-island"} << error << ""
            << "toggleIsland";
        // The misspelling is deliberate and must not be taken for --settings.
        QTest::newRow("unknown option") << QStringList {"--setings"} << error << ""
                                        << "toggleIsland";
        QTest::newRow("a stray argument") << QStringList {"settings"} << error << ""
                                          << "toggleIsland";
        const int help = int(LaunchRequest::Kind::Help);
        const int version = int(LaunchRequest::Kind::Version);
        QTest::newRow("help with Qt's options") << QStringList {"--help-all"} << help << ""
                                                << "toggleIsland";
        // before the GUI takes its own options, they are unknown: help is answered anyway
        QTest::newRow("help beside a GUI option")
            << QStringList {"-platform", "offscreen", "--help"} << help << ""
            << "toggleIsland";
        QTest::newRow("version") << QStringList {"--version"} << version << ""
                                 << "toggleIsland";
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, kind);
        QFETCH(QString, action);
        QFETCH(QString, forRunningInstance);
        // The list starts with the program name, as a real argument list does, so the options
        // begin at index 1.
        const LaunchRequest request
            = LaunchRequest::parse(QStringList {QStringLiteral("brimlet")} + arguments);
        QCOMPARE(int(request.kind), kind);
        QCOMPARE(request.action, action);
        QCOMPARE(request.actionForRunningInstance(), forRunningInstance);
        if (request.kind != LaunchRequest::Kind::Run)
            QVERIFY(!request.text.isEmpty());
        // needsNoWindow() has to agree with parse() on the same list: true for help and version,
        // false for run and also for error.
        QCOMPARE(LaunchRequest::needsNoWindow(QStringList {QStringLiteral("brimlet")} + arguments),
                 request.kind == LaunchRequest::Kind::Help
                     || request.kind == LaunchRequest::Kind::Version);
    }

    // Without a display, what needs no window is answered and the rest says why it cannot run;
    // nothing aborts.
    void launchWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");

        // Continues the sentence begun in a row below, as in "brimlet: cannot start without a
        // display".
        const QString why = u"without a display (neither DISPLAY nor WAYLAND_DISPLAY is set), "
                            "and no running Brimlet could take the request.\n"_qs;
        QTest::newRow("help") << QStringList {"--help"} << 0 << "Usage: "
                              << "";
        QTest::newRow("version") << QStringList {"--version"} << 0 << "Brimlet "
                                 << "";
        QTest::newRow("settings") << QStringList {"--settings"} << 1 << ""
                                  << "brimlet: cannot open Settings " + why;
        QTest::newRow("toggle") << QStringList {"--toggle-island"} << 1 << ""
                                << "brimlet: cannot toggle the island " + why;
        QTest::newRow("plain start") << QStringList {} << 1 << ""
                                     << "brimlet: cannot start " + why;
        // Bad usage exits with 2, whereas a valid request that cannot be carried out exits with 1.
        // The option is reported even though the display is missing too.
        QTest::newRow("a wrong option") << QStringList {"--setings"} << 2 << ""
                                        << "brimlet: Unknown option 'setings'.\n";
    }

    void launchWithoutADisplay()
    {
        if (!QFileInfo(m_program).isExecutable())
            QSKIP("brimlet is not built");
        QFETCH(QStringList, arguments);
        QTemporaryDir data;
        // The empty data folder keeps a Brimlet already running on this machine from taking the
        // request, which would change both exit code and message.
        const Run run = runWithoutDisplay(m_program, arguments, data.path());
        QVERIFY2(run.exitCode != -1, qPrintable(run.err));
        QTEST(run.exitCode, "exitCode");
        QFETCH(QString, out);
        QFETCH(QString, err);
        // what is expected first; nothing at all where nothing is expected
        QVERIFY2(out.isEmpty() ? run.out.isEmpty() : run.out.startsWith(out), qPrintable(run.out));
        // In the version row, for example, "Brimlet " matches whatever number follows on standard
        // output, while the empty "err" demands a silent standard error.
        QVERIFY2(err.isEmpty() ? run.err.isEmpty() : run.err.startsWith(err), qPrintable(run.err));
        if (arguments == QStringList {u"--help"_qs})
            QVERIFY(run.out.contains(u"--settings"_qs));
    }

    // A running Brimlet on the same data takes the request of a launch without a display.
    void launchWithoutADisplayHandsOver()
    {
        if (!QFileInfo(m_program).isExecutable())
            QSKIP("brimlet is not built");
        QTemporaryDir data;
        SingleInstance::Options options;
        // With the bus off here and unreachable for the child, the data folder is the only meeting
        // point the two are given.
        options.useSessionBus = false;
        // The child gets the parent folder as XDG_DATA_HOME, so this subfolder has to be the one
        // it uses below that.
        options.dataDirectory = data.filePath(u"Brimlet"_qs);
        SingleInstance running(options);
        // The claim must succeed before the child starts, or nobody would be there to take its
        // request.
        QCOMPARE(running.claim(), SingleInstance::Role::Primary);
        QSignalSpy actions(&running, &SingleInstance::actionRequested);

        const Run run = runWithoutDisplay(m_program, {u"--settings"_qs}, data.path());
        // Handing over counts as success, while the same option without a running instance exits
        // with 1. The notice goes to standard error.
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, u"Brimlet is already running; it opens Settings.\n"_qs);
        QCOMPARE(actions.count(), 1);
        QCOMPARE(actions.first().first().toString(), u"openSettings"_qs);
    }

    void helpNamesTheSettingsOption()
    {
        const LaunchRequest request = LaunchRequest::parse({"brimlet", "--help"});
        QCOMPARE(request.kind, LaunchRequest::Kind::Help);
        QVERIFY(request.text.contains(QLatin1String("--settings")));
        QVERIFY(request.action.isEmpty());
    }
};

// A QCoreApplication is enough here and lets the test itself run without a display. It exists
// before the test object, whose m_program reads the application's folder.
QTEST_GUILESS_MAIN(TestLaunchRequest)
#include "tst_launchrequest.moc"
