/*
 * Runs `cmake --install` on the surrounding build with a temporary prefix, then inspects the tree
 * it leaves: executables, example packages, desktop entry, D-Bus service file and icon. A single
 * test slot does this in sequence, because the later checks read what the install step wrote.
 * Child programs go through run(), which reduces the outcome to an exit code and two strings. The
 * two key files go through readKeyFile(), which turns them into nested maps for comparison.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include "Screenshot.h"

namespace {

using DesktopGroups = QMap<QString, QMap<QString, QString>>;

// The groups and keys of a desktop-entry style file ("[Group]", "Key=Value").
DesktopGroups readKeyFile(const QString &path)
{
    DesktopGroups groups;
    QFile file(path);
    // A file that cannot be opened gives an empty map, so the caller sees it as a failed
    // comparison of the first key it checks.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return groups;
    QString group;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // Dropping both brackets turns the 15 characters of "[D-BUS Service]" into the 13 of
        // "D-BUS Service". Other lines split at their first '=', so a value may contain further
        // ones. Nothing is trimmed, and a repeated key keeps its last value.
        if (line.startsWith(u'[') && line.endsWith(u']'))
            group = line.mid(1, line.size() - 2);
        else if (const qsizetype eq = line.indexOf(u'='); eq > 0 && !line.startsWith(u'#'))
            groups[group][line.left(eq)] = line.mid(eq + 1);
    }
    return groups;
}

// The build folder this test runs from.
QString buildDirectory()
{
    QDir dir(QCoreApplication::applicationDirPath());
    // Climbs from the test binary's folder. cdUp() fails at the root and ends the loop, so the
    // file is looked for once more below to tell a find from a dead end.
    while (!dir.exists(QStringLiteral("CMakeCache.txt")) && dir.cdUp()) { }
    return dir.exists(QStringLiteral("CMakeCache.txt")) ? dir.absolutePath() : QString();
}

struct Run
{
    // -1 means that there was no normal exit, so a comparison with 0 fails for a crash or a
    // timeout too.
    int exitCode = -1;
    QString output; // standard output
    QString errors; // standard error
};

Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Also false when the program could not be started, so a missing program gives the same
    // message as 120 seconds without an end.
    if (!process.waitForFinished(120'000))
        return {-1, {}, QStringLiteral("%1 did not finish").arg(program)};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

// `cmake --install` into a fresh prefix gives a desktop program: binaries, a launcher entry that
// desktop-file-validate accepts, the D-Bus service behind its activation, and the icon.
class TestDesktopInstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void installsADesktopProgram()
    {
        const QString build = buildDirectory();
        QVERIFY(!build.isEmpty());
        QTemporaryDir prefix;
        const Run install
            = run(QStringLiteral("cmake"),
                  {QStringLiteral("--install"), build, QStringLiteral("--prefix"), prefix.path()});
        QVERIFY2(install.exitCode == 0, qPrintable(install.output + install.errors));

        const QString binary = prefix.filePath(QStringLiteral("bin/brimlet"));
        for (const QString &tool :
             {binary, prefix.filePath(QStringLiteral("bin/brimlet-widgetctl"))})
            QVERIFY2(QFileInfo(tool).isExecutable(), qPrintable(tool));

        // the example mini-apps, where the installed program looks for them
        const QDir examples(prefix.filePath(QStringLiteral("share/brimlet/miniapps")));
        const QStringList packages
            = examples.entryList({QStringLiteral("*.brimletapp")}, QDir::Dirs);
        // An exact count: adding or removing an example package means changing it here.
        QCOMPARE(packages.size(), 8);
        for (const QString &package : packages)
            QVERIFY2(
                QFileInfo(examples.filePath(package + QStringLiteral("/manifest.json"))).isFile(),
                qPrintable(package));

        const QString entry
            = prefix.filePath(QStringLiteral("share/applications/app.brimlet.Brimlet.desktop"));
        const QString validator
            = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        // A missing validator fails the test instead of skipping it.
        QVERIFY2(!validator.isEmpty(),
                 "desktop-file-validate (package desktop-file-utils) is missing");
        const Run validation = run(validator, {entry});
        // Accepted without a warning or a hint.
        QVERIFY2(validation.exitCode == 0 && (validation.output + validation.errors).isEmpty(),
                 qPrintable(validation.output + validation.errors));

        // The launcher starts the installed binary, and a D-Bus-activating launcher reaches the
        // running program's actions by the same names.
        const DesktopGroups desktop = readKeyFile(entry);
        // On a const QMap, operator[] returns a copy and inserts nothing. The reference keeps that
        // copy alive, and a missing group reads as empty.
        const auto &main = desktop[QStringLiteral("Desktop Entry")];
        // The path lies under the temporary prefix, so the entry has to carry the prefix given to
        // this install.
        QCOMPARE(main.value(QStringLiteral("Exec")), binary);
        QCOMPARE(main.value(QStringLiteral("DBusActivatable")), QStringLiteral("true"));
        QCOMPARE(main.value(QStringLiteral("Icon")), QStringLiteral("app.brimlet.Brimlet"));
        // The closing semicolon is part of the compared value. Each name listed has its own
        // "Desktop Action" group, checked next.
        QCOMPARE(main.value(QStringLiteral("Actions")),
                 QStringLiteral("toggleIsland;openSettings;"));
        QCOMPARE(
            desktop[QStringLiteral("Desktop Action openSettings")].value(QStringLiteral("Exec")),
            binary + QStringLiteral(" --settings"));
        QCOMPARE(
            desktop[QStringLiteral("Desktop Action toggleIsland")].value(QStringLiteral("Exec")),
            binary + QStringLiteral(" --toggle-island"));

        const DesktopGroups service = readKeyFile(
            prefix.filePath(QStringLiteral("share/dbus-1/services/app.brimlet.Brimlet.service")));
        const auto &busEntry = service[QStringLiteral("D-BUS Service")];
        QCOMPARE(busEntry.value(QStringLiteral("Name")), QStringLiteral("app.brimlet.Brimlet"));
        QCOMPARE(busEntry.value(QStringLiteral("Exec")), binary);

        QSvgRenderer icon(prefix.filePath(
            QStringLiteral("share/icons/hicolor/scalable/apps/app.brimlet.Brimlet.svg")));
        QVERIFY(icon.isValid());
        QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, which would show through wherever the icon
        // paints nothing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        icon.render(&painter);
        painter.end();
        QVERIFY(saveScreenshot(image, QStringLiteral("app-icon.png")));

        // The installed binary runs from its new place.
        const Run version = run(binary, {QStringLiteral("--version")});
        QCOMPARE(version.exitCode, 0);
        QVERIFY2(version.output.startsWith(QLatin1String("Brimlet ")), qPrintable(version.output));
    }
};

QTEST_MAIN(TestDesktopInstall)
#include "tst_desktopinstall.moc"
