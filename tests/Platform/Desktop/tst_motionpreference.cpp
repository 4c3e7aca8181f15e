/*
 * Checks how the reduce-motion preference is read from the settings portal, from gsettings and
 * from KDE's kdeglobals, and how it follows later changes. The data-driven parser tests pass
 * values straight to the static functions; the others build a DesktopMotionPreference on a private
 * bus, or on a connection that cannot be made, and let the event loop run until the value turns. A
 * shell script placed first in PATH plays gsettings and logs its runs, so a test can also prove
 * that no process was started. The script's folder is shared by the tests, and init and cleanup
 * keep PATH and the log from carrying over.
 */
#include "Platform/Desktop/MotionPreference.h"

#include "FakePortalSettings.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An upper bound only: the QTRY macros go on as soon as their condition holds, so the full time is
// spent just on a failure.
constexpr int ReplyWaitMs = 5000;

const QString InterfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString AnimationsKey = QStringLiteral("enable-animations");

} // namespace

class TestMotionPreference : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gsettings_data();
    void gsettings();
    void kdeGlobals_data();
    void kdeGlobals();
    void sharedIsReplaceable();
    void portal_data();
    void portal();
    void followsThePortal();
    void withoutAPortalGsettingsWaitsForTheStart_data();
    void withoutAPortalGsettingsWaitsForTheStart();
    void kdeChangesAreFollowed();
    void withoutAPortalDconfChangesAreFollowed();

    void init();
    void cleanup();

private:
    // a gsettings in PATH that notes each call and prints `answer`
    void installGsettings(const QString &answer);
    int gsettingsCalls() const;

    QTemporaryDir m_bin;
    // PATH as it was before the test. installGsettings puts the script's folder in front of this,
    // not of the current PATH, so installing twice in one test does not add the folder twice.
    QByteArray m_path;
};

void TestMotionPreference::init()
{
    m_path = qgetenv("PATH");
    // Set again before each test, because kdeChangesAreFollowed leaves it at KDE.
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
}

void TestMotionPreference::cleanup()
{
    qputenv("PATH", m_path);
    // Each test and each data row counts its gsettings runs from 0.
    QFile::remove(m_bin.filePath(QStringLiteral("calls")));
}

// Called again within a test, it overwrites the script and so changes the answer of the next run.
// The answer stands unquoted in the shell text and has to be a plain word.
void TestMotionPreference::installGsettings(const QString &answer)
{
    QFile script(m_bin.filePath(QStringLiteral("gsettings")));
    QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // For the answer "false" the script appends its arguments as one line to the log and then
    // prints false. Both places are filled by a single arg() call, so a percent sign in the path
    // cannot be mistaken for a placeholder.
    script.write(QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\necho %2\n")
                     .arg(m_bin.filePath(QStringLiteral("calls")), answer)
                     .toUtf8());
    // Flushes the buffered text before anything can run the script.
    script.close();
    // Without the execute permission the search through PATH would pass the script over.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + m_path);
}

// The script logs one line per run, so the newlines are the number of runs. No log yet means no
// run.
int TestMotionPreference::gsettingsCalls() const
{
    QFile calls(m_bin.filePath(QStringLiteral("calls")));
    if (!calls.open(QIODevice::ReadOnly))
        return 0;
    return int(calls.readAll().count('\n'));
}

void TestMotionPreference::gsettings_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("reduce"); // -1: unreadable
    // The key says that animations are enabled and the result that motion is reduced, so the two
    // are opposites: false gives 1.
    QTest::newRow("animations off") << "false\n" << 1;
    QTest::newRow("animations on") << "true\n" << 0;
    QTest::newRow("no such key") << "No such key “enable-animations”\n" << -1;
}

void TestMotionPreference::gsettings()
{
    QFETCH(QString, output);
    QFETCH(int, reduce);
    const auto value = MotionPreference::reduceMotionFromGsettings(output);
    // A row with -1 expects no value at all, which is different from a value of false.
    QCOMPARE(value.has_value(), reduce >= 0);
    if (value)
        QCOMPARE(*value, reduce == 1);
}

void TestMotionPreference::kdeGlobals_data()
{
    QTest::addColumn<QString>("contents");
    QTest::addColumn<int>("reduce"); // -1: not set
    QTest::newRow("factor 0") << "[General]\nfoo=1\n[KDE]\nAnimationDurationFactor=0\n" << 1;
    // Only a factor of 0 reduces motion; 2 and 0.25 merely change the speed. The spaces around the
    // equals sign have to be accepted too.
    QTest::newRow("slower") << "[KDE]\nAnimationDurationFactor = 2\n" << 0;
    QTest::newRow("faster") << "[KDE]\nAnimationDurationFactor=0.25\n" << 0;
    // The key counts only in the [KDE] group, even with the 0 that would reduce motion there.
    QTest::newRow("other group") << "[Other]\nAnimationDurationFactor=0\n" << -1;
    QTest::newRow("absent") << "[KDE]\nSingleClick=false\n" << -1;
}

void TestMotionPreference::kdeGlobals()
{
    QFETCH(QString, contents);
    QFETCH(int, reduce);
    const auto value = MotionPreference::reduceMotionFromKdeGlobals(contents);
    QCOMPARE(value.has_value(), reduce >= 0);
    if (value)
        QCOMPARE(*value, reduce == 1);
}

void TestMotionPreference::sharedIsReplaceable()
{
    FixedMotionPreference fixed(true);
    MotionPreference::setShared(&fixed);
    QVERIFY(MotionPreference::shared().reduceMotion());
    // Changed after it was shared: the reader has to see the object itself, not a value taken
    // earlier.
    fixed.setReduceMotion(false);
    QVERIFY(!MotionPreference::shared().reduceMotion());
    // The shared pointer must not outlive the local object. After null, shared() still has to
    // return a preference, just not this one.
    MotionPreference::setShared(nullptr);
    QVERIFY(&MotionPreference::shared() != &fixed);
}

void TestMotionPreference::portal_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("reduce"); // -1: unreadable
    QTest::newRow("animations off") << QVariant(false) << 1;
    QTest::newRow("animations on") << QVariant(true) << 0;
    // The value may come wrapped more than once, so the parser has to unwrap down to the plain
    // false.
    QTest::newRow("in two variants")
        << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(false)))) << 1;
    // A number is not taken for a boolean, although 0 would convert to false.
    QTest::newRow("a number") << QVariant(0u) << -1;
    QTest::newRow("nothing") << QVariant() << -1;
}

void TestMotionPreference::portal()
{
    QFETCH(QVariant, value);
    QFETCH(int, reduce);
    const auto parsed = MotionPreference::reduceMotionFromPortal(value);
    QCOMPARE(parsed.has_value(), reduce >= 0);
    if (parsed)
        QCOMPARE(*parsed, reduce == 1);
}

// The portal's answer is there at the first ask and its changes follow; no process is started,
// not even once the start allows one.
void TestMotionPreference::followsThePortal()
{
    PrivateBus bus;
    QVERIFY(!bus.address().isEmpty());
    QDBusConnection portalSide = bus.connect(QStringLiteral("portal"));
    FakePortalSettings settings;
    // Set before the preference is built, so that its first read already finds animations off.
    settings.set(InterfaceGroup, AnimationsKey, false);
    QVERIFY(settings.serve(portalSide));
    // The opposite of the portal's answer: if gsettings were used, reduceMotion() would be false
    // at the first check.
    installGsettings(QStringLiteral("true"));

    DesktopMotionPreference preference(bus.connect(QStringLiteral("program")));
    QVERIFY(preference.reduceMotion()); // waited for the answer
    QCOMPARE(settings.reads(), 1);

    preference.startFallbackReads();
    settings.change(InterfaceGroup, AnimationsKey, true);
    QTRY_VERIFY_WITH_TIMEOUT(!preference.reduceMotion(), ReplyWaitMs);
    // The right key in another group, then another key in the right group. Both carry false, which
    // would turn reduceMotion() true if either were taken for this setting.
    settings.change(QStringLiteral("org.freedesktop.appearance"), AnimationsKey, false);
    settings.change(InterfaceGroup, QStringLiteral("cursor-size"), false);
    // There is no event to wait for when nothing should happen, so the signals get time to arrive.
    QTest::qWait(100);
    QVERIFY(!preference.reduceMotion()); // other settings are not this one
    settings.change(InterfaceGroup, AnimationsKey, false);
    QTRY_VERIFY_WITH_TIMEOUT(preference.reduceMotion(), ReplyWaitMs);
    // Still the one read from the start: the new values came with the change signals.
    QCOMPARE(settings.reads(), 1);
    QCOMPARE(gsettingsCalls(), 0);
}

void TestMotionPreference::withoutAPortalGsettingsWaitsForTheStart_data()
{
    QTest::addColumn<bool>("busRuns");
    // True puts the fake portal on the bus, but it has no value for the key, so its answer gives
    // no setting.
    QTest::addColumn<bool>("portalKnowsSetting");
    QTest::newRow("no session bus") << false << false;
    QTest::newRow("no portal") << true << false;
    QTest::newRow("a portal without the setting") << true << true;
}

// Until the start allows processes, animations count as on and gsettings is not run; then it
// reads the setting in the background.
void TestMotionPreference::withoutAPortalGsettingsWaitsForTheStart()
{
    QFETCH(bool, busRuns);
    QFETCH(bool, portalKnowsSetting);
    PrivateBus bus;
    FakePortalSettings settings; // knows no enable-animations
    QDBusConnection portalSide = bus.connect(QStringLiteral("portal"));
    if (portalKnowsSetting)
        QVERIFY(settings.serve(portalSide));
    // With animations off as the script's answer, reduceMotion() can only turn true here once
    // gsettings has been read.
    installGsettings(QStringLiteral("false"));

    // Nothing listens at the made-up path, so the connection object exists but is not connected.
    const QDBusConnection programSide = busRuns
        ? bus.connect(QStringLiteral("program"))
        : QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                        QStringLiteral("none"));
    QCOMPARE(programSide.isConnected(), busRuns);
    DesktopMotionPreference preference(programSide);
    QVERIFY(!preference.reduceMotion());
    QTest::qWait(100);
    QVERIFY(!preference.reduceMotion());
    QCOMPARE(gsettingsCalls(), 0);
    // A portal that is there is asked once, and its lack of the setting does not start gsettings
    // before the start allows it.
    QCOMPARE(settings.reads(), portalKnowsSetting ? 1 : 0);

    preference.startFallbackReads();
    QTRY_VERIFY_WITH_TIMEOUT(preference.reduceMotion(), ReplyWaitMs);
    QCOMPARE(gsettingsCalls(), 1);
    if (!busRuns)
        QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

// On KDE the switch is kdeglobals' AnimationDurationFactor: a change of it (KDE replaces the file)
// is seen within a second, without waiting for a later read.
void TestMotionPreference::kdeChangesAreFollowed()
{
    QTemporaryDir config;
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    // Set before the preference is built, so that it meets the temporary folder's kdeglobals and
    // not the user's.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    // QSaveFile writes a temporary file and renames it over the old one on commit, so each call
    // leaves a different file under the same name.
    const auto write = [&config](const char *factor) {
        QSaveFile file(config.filePath(QStringLiteral("kdeglobals")));
        return file.open(QIODevice::WriteOnly)
            && file.write(QByteArray("[KDE]\nAnimationDurationFactor=") + factor + "\n") > 0
            && file.commit();
    };
    QVERIFY(write("1"));
    {
        // The inner block ends the preference before its connection is dropped and the folder
        // variable is put back.
        DesktopMotionPreference preference(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none")));
        QVERIFY(!preference.reduceMotion());
        QVERIFY(write("0"));
        QTRY_VERIFY_WITH_TIMEOUT(preference.reduceMotion(), 1000);
        // A second replacement shows that following survives the first one. Any factor other than
        // 0 means motion is not reduced.
        QVERIFY(write("0.5"));
        QTRY_VERIFY_WITH_TIMEOUT(!preference.reduceMotion(), 1000);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
    qputenv("XDG_CONFIG_HOME", configHome);
}

// Without a portal, gsettings is asked again when the database it reads changes (dconf replaces
// its file, or makes it and its folder the first time), and never because the preference was
// asked for: a screen switch asks, and would start a process in the middle of its first frame.
void TestMotionPreference::withoutAPortalDconfChangesAreFollowed()
{
    QTemporaryDir config;
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QCOMPARE(DesktopMotionPreference::dconfUserFile(),
             config.filePath(QStringLiteral("dconf/user")));
    // a stand-in for dconf's binary database, of a size of its own each time
    const auto writeDatabase = [&config](int size) {
        // Makes the folder on the first call and does nothing on the second, so the first write
        // tests a folder that was not there when the preference was built.
        QDir(config.path()).mkpath(QStringLiteral("dconf"));
        QSaveFile file(DesktopMotionPreference::dconfUserFile());
        return file.open(QIODevice::WriteOnly) && file.write(QByteArray(size, 'x'))
            && file.commit();
    };
    installGsettings(QStringLiteral("true"));
    {
        DesktopMotionPreference preference(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none")));
        preference.startFallbackReads();
        QTRY_COMPARE_WITH_TIMEOUT(gsettingsCalls(), 1, ReplyWaitMs);
        QVERIFY(!preference.reduceMotion());

        // asked again and again, the preference starts nothing
        QElapsedTimer asked;
        asked.start();
        // About 50 asks at most, one every 50 ms over 2.5 seconds, and the count of runs below has
        // to stay at 1.
        while (asked.elapsed() < 2500) {
            QVERIFY(!preference.reduceMotion());
            QTest::qWait(50);
        }
        QCOMPARE(gsettingsCalls(), 1);

        // the database made (with its folder), then replaced
        installGsettings(QStringLiteral("false"));
        // The script's answer was changed before this write, so the read that the write sets off
        // already gets false, which means reduced motion.
        QVERIFY(writeDatabase(16));
        QTRY_VERIFY_WITH_TIMEOUT(preference.reduceMotion(), ReplyWaitMs);
        installGsettings(QStringLiteral("true"));
        QVERIFY(writeDatabase(24));
        QTRY_VERIFY_WITH_TIMEOUT(!preference.reduceMotion(), ReplyWaitMs);
    }
    // Qt keeps connections by name; dropping this one lets a later test open "none" afresh.
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
    qputenv("XDG_CONFIG_HOME", configHome);
}

// The bus, the file changes and the child process need an event loop but no window system.
QTEST_GUILESS_MAIN(TestMotionPreference)
#include "tst_motionpreference.moc"
