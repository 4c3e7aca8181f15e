/*
 * Checks the text that DisplayAvailability::missingDisplay gives for a command line and an
 * environment; an empty text means that no display is known to be missing. The table function
 * lists the cases, and the test body runs once for each row, turns its columns into an environment
 * and an argument list and compares the result with the last column. The environment is an object
 * passed in, so the rows leave the process's own variables alone.
 */
#include "Platform/Desktop/DisplayAvailability.h"

#include <QtTest>

// Qt ends a program whose window system it cannot reach; a launch tells beforehand, from the
// platform asked for and the display variables, whether there is certainly none.
class TestDisplayAvailability : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("missing");

        // Compared whole with the result, so a change of wording in the messages has to be made
        // here too. The first goes with a platform left to Qt, the second with xcb asked for.
        const QString neither = u"neither DISPLAY nor WAYLAND_DISPLAY is set"_qs;
        const QString noX = u"DISPLAY is not set"_qs;
        QTest::newRow("nothing at all") << QStringList {} << ""
                                        << ""
                                        << "" << neither;
        QTest::newRow("X display") << QStringList {} << "xcb"
                                   << ":0"
                                   << ""
                                   << "";
        QTest::newRow("X asked for, no display") << QStringList {} << "xcb"
                                                 << ""
                                                 << "" << noX;
        // What follows the colon are options for the plugin; the platform is still xcb and the
        // message the same as in the row before.
        QTest::newRow("X with plugin options") << QStringList {} << "xcb:nograb"
                                               << ""
                                               << "" << noX;
        QTest::newRow("Wayland only, Qt chooses") << QStringList {} << ""
                                                  << ""
                                                  << "wayland-0"
                                                  << "";
        // libwayland tries a default socket name when WAYLAND_DISPLAY is unset, so the missing
        // variable proves nothing here.
        QTest::newRow("Wayland asked for") << QStringList {} << "wayland"
                                           << ""
                                           << ""
                                           << "";
        // Qt tries the listed platforms in turn, and offscreen works without a display even if xcb
        // fails.
        QTest::newRow("a list with a fallback") << QStringList {} << "xcb;offscreen"
                                                << ""
                                                << ""
                                                << "";
        QTest::newRow("offscreen needs none") << QStringList {} << "offscreen"
                                              << ""
                                              << ""
                                              << "";
        QTest::newRow("-platform offscreen") << QStringList {"-platform", "offscreen"} << ""
                                             << ""
                                             << ""
                                             << "";
        // The variable alone would give the DISPLAY message, so an empty result shows that the
        // argument wins.
        QTest::newRow("--platform=offscreen over the variable")
            << QStringList {"--platform=offscreen"} << "xcb"
            << ""
            << ""
            << "";
        // The reverse of the row above: offscreen in the variable alone would report nothing
        // missing.
        QTest::newRow("-platform xcb, no display")
            << QStringList {"-platform", "xcb"} << "offscreen"
            << ""
            << "" << noX;
        QTest::newRow("-display names one")
            << QStringList {"-platform", "xcb", "-display", ":1"} << ""
            << ""
            << ""
            << "";
        // The platform after "--" is not read, so the choice stays with Qt and both variables are
        // named as unset.
        QTest::newRow("after -- nothing is an option")
            << QStringList {"--", "-platform", "offscreen"} << ""
            << ""
            << "" << neither;
    }

    void missingDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, waylandDisplay);
        QProcessEnvironment environment;
        // An empty column leaves the variable out altogether, so the rows are about unset
        // variables, not ones set to an empty text.
        if (!platform.isEmpty())
            environment.insert(u"QT_QPA_PLATFORM"_qs, platform);
        if (!display.isEmpty())
            environment.insert(u"DISPLAY"_qs, display);
        if (!waylandDisplay.isEmpty())
            environment.insert(u"WAYLAND_DISPLAY"_qs, waylandDisplay);
        // The program's name comes first, as in argv, and the row's own arguments follow it.
        QTEST(DisplayAvailability::missingDisplay(QStringList {u"brimlet"_qs} + arguments,
                                                  environment),
              "missing");
    }
};

QTEST_GUILESS_MAIN(TestDisplayAvailability)
#include "tst_displayavailability.moc"
