#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

class ApplicationLauncher;

// The desktop assistant's extension package, "brimlet-mcp.mcpb", a file we ship: finds it, puts a
// fresh copy in the application's data folder, and opens that copy with Claude Desktop (which
// then offers to install the extension), or with the desktop's default application for the file
// when Claude Desktop is not installed. The package's content is the extension's own business.
class ClaudeDesktopMCPB
{
public:
    static inline const QString PackageName = QStringLiteral("brimlet-mcp.mcpb");
    // Claude Desktop's desktop entry ids, tried in this order, then a fixed program path.
    static const QStringList ClaudeDesktopIds;
    static inline const QString ClaudeDesktopProgram = QStringLiteral("/opt/Claude/claude-desktop");

    // Where the package is looked for and copied to.
    struct Locations
    {
        // The running program's folder (…/bin); the package is installed beside it under
        // ../share/brimlet, which in a build tree is where the build puts it too.
        QString programFolder;
        // The XDG data folders; "brimlet/brimlet-mcp.mcpb" in each.
        QStringList dataFolders;
        // The checkout the program was built from, only for a program run from its build tree
        // (a development build); empty for an installed program.
        QString sourceRoot;
        // The application's data folder: the copy that is opened goes here.
        QString destinationFolder;

        // The running program's.
        static Locations standard();
    };

    ClaudeDesktopMCPB() = delete;

    // Where the package may be, in the order they are tried.
    static QStringList candidates(const Locations &locations);
    // The first candidate that is a file.
    static std::optional<QString> bundledOrRepoPath(const Locations &locations);
    static std::optional<QString> bundledOrRepoPath();
    // A fresh copy in the data folder (replacing an older one), or the package where it was
    // found when copying fails; nothing when there is no package.
    static std::optional<QString> installablePath(const Locations &locations);
    // Opens the package as described above; true only when an application was started on it.
    static QCoro::Task<bool> openInClaudeDesktop(Locations locations,
                                                 ApplicationLauncher &launcher);
};
