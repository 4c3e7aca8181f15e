/*
 * Finds the extension package in an ordered list of places, copies it to the data folder and
 * starts an application on it. openInClaudeDesktop drives the chain: installablePath asks
 * bundledOrRepoPath, which takes the first file among the candidates. A failed copy is only logged
 * and the package is opened where it was found, so the result is false only when there is no
 * package or the launcher reports false.
 */
#include "ClaudeDesktopMCPB.h"

#include "Platform/Desktop/ApplicationLauncher.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Process/Logging.h"
#include "Storage/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// A package is a small archive; anything bigger is not ours.
constexpr qint64 MaxPackageBytes = 64 * 1024 * 1024;

bool isFile(const QString &path)
{
    // A link to a file counts; a folder of that name or a dangling link does not.
    return QFileInfo(path).isFile();
}

} // namespace

const QStringList ClaudeDesktopMCPB::ClaudeDesktopIds {
    QStringLiteral("com.anthropic.claude-desktop.desktop"),
    QStringLiteral("com.anthropic.Claude.desktop"),
    QStringLiteral("claude-desktop.desktop"),
};

ClaudeDesktopMCPB::Locations ClaudeDesktopMCPB::Locations::standard()
{
    Locations locations;
    locations.programFolder = QCoreApplication::applicationDirPath();
    locations.dataFolders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // The fall-backs into the checkout are for a program run from its own build tree only, never
    // for an installed one.
    const QString buildRoot = QDir::cleanPath(QStringLiteral(BRIMLET_BUILD_ROOT));
    // Both paths are cleaned because the test below compares text. The added slash keeps
    // neighbours out: for a build root /src/build, /src/build/bin matches but /src/build-old/bin
    // does not.
    const QString program = QDir::cleanPath(locations.programFolder);
    if (program == buildRoot || program.startsWith(buildRoot + QLatin1Char('/')))
        locations.sourceRoot = QStringLiteral(BRIMLET_SOURCE_ROOT);
    locations.destinationFolder = AppPaths::applicationSupportDirectory();
    return locations;
}

// The order is the precedence: beside the program, then the data folders, then the checkout. A
// program in /usr/bin and a data folder /usr/share name the same path; removing duplicates keeps
// the first, so the order holds.
QStringList ClaudeDesktopMCPB::candidates(const Locations &locations)
{
    QStringList paths;
    // An empty folder would turn the relative path into one from the file system's root.
    if (!locations.programFolder.isEmpty())
        paths.append(QDir::cleanPath(locations.programFolder + QStringLiteral("/../share/brimlet/")
                                     + PackageName));
    for (const QString &folder : locations.dataFolders)
        paths.append(QDir::cleanPath(folder + QStringLiteral("/brimlet/") + PackageName));
    if (!locations.sourceRoot.isEmpty()) {
        for (const char *relative : {"resources/", "claude-desktop/dist/", "claude-desktop/"})
            paths.append(QDir::cleanPath(locations.sourceRoot + QLatin1Char('/')
                                         + QLatin1String(relative) + PackageName));
    }
    paths.removeDuplicates();
    return paths;
}

std::optional<QString> ClaudeDesktopMCPB::bundledOrRepoPath(const Locations &locations)
{
    for (const QString &path : candidates(locations)) {
        if (isFile(path))
            return path;
    }
    return std::nullopt;
}

std::optional<QString> ClaudeDesktopMCPB::bundledOrRepoPath()
{
    return bundledOrRepoPath(Locations::standard());
}

std::optional<QString> ClaudeDesktopMCPB::installablePath(const Locations &locations)
{
    const std::optional<QString> source = bundledOrRepoPath(locations);
    if (!source)
        return std::nullopt;
    const QString destination = locations.destinationFolder + QLatin1Char('/') + PackageName;
    // The package found can already be the destination. It is returned as it is, since the removal
    // below would delete it.
    if (QDir::cleanPath(destination) == QDir::cleanPath(*source))
        return source;

    // The whole package is in memory before the destination is touched, so a failed read leaves an
    // older copy in place.
    const AtomicFile::ReadResult package = AtomicFile::read(*source, MaxPackageBytes);
    if (package.status != AtomicFile::ReadStatus::Ok) {
        qCWarning(lcApp, "Brimlet: cannot read the extension package %s: %s", qPrintable(*source),
                  qPrintable(package.error));
        return source;
    }
    // Whatever was left at the destination goes first, a link included (it is not written
    // through), so the copy is always a fresh one of the package just found.
    if (QFileInfo(destination).exists() || QFileInfo(destination).isSymLink())
        QFile::remove(destination);
    const AtomicFile::WriteResult written = AtomicFile::write(destination, package.bytes);
    if (!written) {
        qCWarning(lcApp, "Brimlet: cannot copy the extension package to %s: %s",
                  qPrintable(destination), qPrintable(written.error));
        return source;
    }
    return destination;
}

// The locations are taken by value, so the coroutine keeps its own copy across suspensions. The
// launcher is a reference and must outlive the task.
QCoro::Task<bool> ClaudeDesktopMCPB::openInClaudeDesktop(Locations locations,
                                                         ApplicationLauncher &launcher)
{
    const std::optional<QString> package = installablePath(locations);
    if (!package)
        co_return false;
    const std::optional<QString> claude
        = launcher.findApplication(ClaudeDesktopIds, ClaudeDesktopProgram);
    if (!claude)
        co_return co_await launcher.openWithDefault(*package);
    co_return co_await launcher.openWith(*claude, *package);
}
