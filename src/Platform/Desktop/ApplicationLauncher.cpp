/*
 * Finds installed applications and starts them on a file, or hands the file to xdg-open.
 * findApplication() yields a path for openWith(): one ending in .desktop is read, execLine() takes
 * out its Exec value and commandFor() turns that into a program with arguments, while any other
 * path is run directly with the file as its argument. Exec values are resolved in two passes,
 * unescapeValue() for the entry's string escapes and then splitExec() for quoting. Failures to
 * start are logged and come back as false.
 */
#include "ApplicationLauncher.h"

#include "Platform/Process/Logging.h"

#include <QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <chrono>

using namespace std::chrono_literals;

namespace {

ApplicationLauncher *g_override = nullptr;

// xdg-open returns once it handed the file over (or found nothing to take it).
constexpr std::chrono::milliseconds OpenerTimeout = 15s;
// Kept in milliseconds, so count() gives the 5000 that waitForStarted() expects.
constexpr std::chrono::milliseconds StartTimeout = 5s;

// The string-level escapes of a desktop entry value (\s, \n, \t, \r, \\).
QString unescapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            out.append(QLatin1Char(' '));
            break;
        case 'n':
            out.append(QLatin1Char('\n'));
            break;
        case 't':
            out.append(QLatin1Char('\t'));
            break;
        case 'r':
            out.append(QLatin1Char('\r'));
            break;
        default: // "\\" and the quoting escapes of the Exec line stay for the next step
            // Both characters are consumed as a pair, so in \\s the second backslash does not go
            // on to turn the s into a space.
            out.append(QLatin1Char('\\'));
            out.append(next);
        }
    }
    return out;
}

// The Exec line's words, with double quotes and the backslashes inside them resolved; a
// quote left open gives nothing.
std::optional<QStringList> splitExec(const QString &line)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    // For example, app "my file" %f gives the three words app, my file and %f.
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < line.size()) {
                // The escaped character is taken as it is, so \" inside quotes does not close
                // them.
                word.append(line.at(++i));
            } else {
                word.append(c);
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            // Set before any character arrives, so that "" yields an empty argument instead of
            // disappearing.
            inWord = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            // Testing inWord keeps a run of blanks from adding empty words.
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word.append(c);
            inWord = true;
        }
    }
    if (quoted)
        return std::nullopt;
    // The last word has no blank after it to push it into the list.
    if (inWord)
        words.append(word);
    return words;
}

} // namespace

ApplicationLauncher &ApplicationLauncher::shared()
{
    if (g_override)
        return *g_override;
    static DesktopApplicationLauncher desktop;
    return desktop;
}

void ApplicationLauncher::setShared(ApplicationLauncher *launcher)
{
    // Only the pointer is kept and nothing here deletes it, so the caller must keep the launcher
    // alive until it is replaced.
    g_override = launcher;
}

std::optional<QString>
DesktopApplicationLauncher::findApplication(const QStringList &desktopIds,
                                            const QString &fallbackProgram) const
{
    for (const QString &id : desktopIds) {
        // locate() looks in the user's own folder before the system ones, so a user's entry wins
        // over an installed one with the same id.
        const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
        if (!path.isEmpty())
            return path;
    }
    const QFileInfo program(fallbackProgram);
    // Folders can carry the executable bit too, hence the isFile() test.
    if (!fallbackProgram.isEmpty() && program.isFile() && program.isExecutable())
        return program.absoluteFilePath();
    return std::nullopt;
}

QString DesktopApplicationLauncher::execLine(const QByteArray &entryText)
{
    bool inEntryGroup = false;
    const QList<QByteArray> lines = entryText.split('\n');
    for (const QByteArray &raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each group header sets the flag afresh, so the Exec keys of action groups are passed
            // over.
            inEntryGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntryGroup || !line.startsWith(QLatin1String("Exec")))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The prefix test above also lets longer keys through; comparing the trimmed key rejects
        // those and still accepts "Exec = app".
        if (equals < 0 || line.left(equals).trimmed() != QLatin1String("Exec"))
            continue;
        return unescapeValue(line.mid(equals + 1).trimmed());
    }
    return {};
}

QStringList DesktopApplicationLauncher::commandFor(const QString &execLine, const QString &file)
{
    const std::optional<QStringList> words = splitExec(execLine);
    if (!words || words->isEmpty())
        return {};
    QStringList command;
    bool tookFile = false;
    for (const QString &word : *words) {
        if (word == QLatin1String("%f") || word == QLatin1String("%F")) {
            command.append(file);
            tookFile = true;
            continue;
        }
        if (word == QLatin1String("%u") || word == QLatin1String("%U")) {
            command.append(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded));
            tookFile = true;
            continue;
        }
        // the other field codes (%i, %c, %k, deprecated ones) stand for nothing we pass
        if (word.size() == 2 && word.startsWith(QLatin1Char('%')) && word != QLatin1String("%%"))
            continue;
        QString literal = word;
        // Turns a word such as 100%% into 100%.
        literal.replace(QLatin1String("%%"), QLatin1String("%"));
        command.append(literal);
    }
    // Tested before the file is appended: a line with only dropped codes, such as %i, would
    // otherwise leave the file itself as the program to run.
    if (command.isEmpty())
        return {};
    if (!tookFile)
        command.append(file);
    return command;
}

QCoro::Task<bool> DesktopApplicationLauncher::openWith(QString application, QString file)
{
    QStringList command;
    if (application.endsWith(QLatin1String(".desktop"))) {
        QFile entry(application);
        if (!entry.open(QIODevice::ReadOnly)) {
            qCWarning(lcApp, "Brimlet: cannot read %s: %s", qPrintable(application),
                      qPrintable(entry.errorString()));
            co_return false;
        }
        command = commandFor(execLine(entry.readAll()), file);
    } else {
        command = {application, file};
    }
    if (command.isEmpty()) {
        qCWarning(lcApp, "Brimlet: %s names no program to start.", qPrintable(application));
        co_return false;
    }
    const QString program = command.takeFirst();
    // The started program is independent of this one and may outlive it; true means that it was
    // launched, not that it could open the file.
    const bool started = QProcess::startDetached(program, command);
    if (!started)
        qCWarning(lcApp, "Brimlet: could not start %s.", qPrintable(program));
    co_return started;
}

QCoro::Task<bool> DesktopApplicationLauncher::openWithDefault(QString file)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        qCWarning(lcApp, "Brimlet: xdg-open is not installed; cannot open %s.", qPrintable(file));
        co_return false;
    }
    // On the heap: an opener that waits for the application it started outlives this call.
    auto *process = new QProcess;
    // The opener's error messages still reach this program's own error output, while its standard
    // output is discarded.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(opener, QStringList {file});
    // Starting is a fork and an exec: short enough to wait for here.
    if (!process->waitForStarted(int(StartTimeout.count()))) {
        qCWarning(lcApp, "Brimlet: could not start xdg-open: %s",
                  qPrintable(process->errorString()));
        // A process that never started emits no finished signal, so it is released here rather
        // than by the connection below.
        process->deleteLater();
        co_return false;
    }
    // Suspends instead of blocking, so the event loop keeps running; the result is empty when the
    // timeout passes first.
    const auto finished = co_await qCoro(process, &QProcess::finished, OpenerTimeout);
    if (!finished) {
        // still handing the file over: something took it; the process goes when it ends
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return true;
    }
    process->deleteLater();
    const auto [exitCode, exitStatus] = *finished;
    // The exit code means something only after a normal exit, so a crashed opener counts as a
    // failure whatever its code.
    co_return exitStatus == QProcess::NormalExit &&exitCode == 0;
}
