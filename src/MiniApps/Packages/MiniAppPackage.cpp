/*
 * Checks a package folder and copies its contents. check() runs the tests in a fixed order and
 * returns the decoded manifest. byteSize() and copy() share one recursive walk(), which applies
 * the limits and refuses links; copy() adds callbacks that make folders and copy files. A Visit
 * carries the running totals and the error through the recursion.
 */
#include "MiniAppPackage.h"

#include "MiniApps/Packages/MiniAppFileSystem.h"
#include "MiniApps/Packages/MiniAppManifestValidator.h"
#include "Platform/Files/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

using Case = MiniAppManifestValidationError::Case;

namespace {

const QString ManifestName = QStringLiteral("manifest.json");

bool isInsideOrSame(const QString &path, const QString &folder)
{
    // The added slash keeps a sibling with the same beginning out: "/apps-old" is not inside
    // "/apps", but "/apps/old" is.
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

QString canonical(const QString &path)
{
    // canonicalFilePath() is empty for a path that does not exist, such as a store folder not yet
    // made. The cleaned absolute path stands in for it then, with links left unresolved.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : resolved;
}

} // namespace

// What a walk does with each visible entry, and how it fails.
struct MiniAppPackage::Visit
{
    qint64 limit = MiniAppPackage::SizeLimit;
    qint64 bytes = 0;
    int entries = 0;
    std::function<bool(const QFileInfo &, const QString &relative)> onFolder;
    std::function<bool(const QFileInfo &, const QString &relative)> onFile;
    // Must be set whenever walk() or a callback returns false, because byteSize() and copy()
    // dereference it without a test.
    std::optional<MiniAppError> error;
};

// `root` stays the same while `relative` grows, so errors and copy targets get paths inside the
// package. The package folder has depth 0, so folders down to depth 32 are listed and one at depth
// 33 is refused.
bool MiniAppPackage::walk(const QString &root, const QString &relative, int depth, Visit &visit)
{
    if (depth > MaxDepth) {
        visit.error = MiniAppManifestValidationError::tooDeep(MaxDepth);
        return false;
    }
    const QDir folder(relative.isEmpty() ? root : root + QLatin1Char('/') + relative);
    // QDir::System makes the listing include broken links and special files, which would otherwise
    // be passed over silently instead of being refused below.
    const QFileInfoList items = folder.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &item : items) {
        if (item.fileName().startsWith(QLatin1Char('.')))
            continue;
        const QString path
            = relative.isEmpty() ? item.fileName() : relative + QLatin1Char('/') + item.fileName();
        // Folders count as well as files, and the total runs across the whole tree: entry 10,000
        // passes and entry 10,001 is refused.
        if (++visit.entries > MaxEntries) {
            visit.error = MiniAppManifestValidationError::tooManyEntries(MaxEntries);
            return false;
        }
        // The link test has to be there, since isDir() and isFile() follow a link and would answer
        // for its target.
        if (item.isSymLink() || (!item.isDir() && !item.isFile())) {
            visit.error = MiniAppManifestValidationError::linkInPackage(path);
            return false;
        }
        if (item.isDir()) {
            // The callback runs before the folder is entered, so copy() has made the target folder
            // by the time its files arrive.
            if (visit.onFolder && !visit.onFolder(item, path))
                return false;
            if (!walk(root, path, depth + 1, visit))
                return false;
            continue;
        }
        // The size is added before onFile runs, so the file that breaks the limit is not copied.
        // The error carries the sum up to that file, not the size of the whole package.
        visit.bytes += item.size();
        if (visit.bytes > visit.limit) {
            visit.error = MiniAppManifestValidationError::packageTooLarge(visit.bytes, visit.limit);
            return false;
        }
        if (visit.onFile && !visit.onFile(item, path))
            return false;
    }
    return true;
}

std::optional<qint64> MiniAppPackage::byteSize(const QString &packagePath, qint64 limit,
                                               MiniAppError *error)
{
    Visit visit;
    visit.limit = limit;
    if (!walk(packagePath, {}, 0, visit)) {
        MiniAppError::report(error, *visit.error);
        return std::nullopt;
    }
    return visit.bytes;
}

// Nothing is undone on failure: folders and files copied before the walk stopped stay in
// `destination`.
bool MiniAppPackage::copy(const QString &packagePath, const QString &destination,
                          MiniAppFileSystem &fileSystem, MiniAppError *error)
{
    Visit visit;
    const auto target = [&destination](const QString &relative) {
        return destination + QLatin1Char('/') + relative;
    };
    visit.onFolder = [&](const QFileInfo &, const QString &relative) {
        QString failure;
        if (fileSystem.makeFolder(target(relative), &failure))
            return true;
        visit.error = MiniAppError::platform(failure);
        return false;
    };
    visit.onFile = [&](const QFileInfo &item, const QString &relative) {
        QString failure;
        if (fileSystem.copyFile(item.filePath(), target(relative), &failure))
            return true;
        visit.error = MiniAppError::platform(failure);
        return false;
    };
    if (!walk(packagePath, {}, 0, visit)) {
        MiniAppError::report(error, *visit.error);
        return false;
    }
    return true;
}

std::optional<MiniAppManifest> MiniAppPackage::readManifest(const QString &folder,
                                                            MiniAppError *error)
{
    const QString path = folder + QLatin1Char('/') + ManifestName;
    const QFileInfo info(path);
    // Tested before exists(), which follows links and would report a broken link as a missing
    // manifest.
    if (info.isSymLink()) {
        MiniAppError::report(error, MiniAppManifestValidationError::linkInPackage(ManifestName));
        return std::nullopt;
    }
    if (!info.exists()) {
        MiniAppError::report(error, MiniAppManifestValidationError(Case::MissingManifest));
        return std::nullopt;
    }
    // A manifest larger than a whole package is not worth reading.
    const AtomicFile::ReadResult read = AtomicFile::read(path, SizeLimit);
    if (read.status != AtomicFile::ReadStatus::Ok) {
        MiniAppError::report(
            error,
            MiniAppError::platform(QStringLiteral("Could not read manifest.json: ") + read.error));
        return std::nullopt;
    }
    return MiniAppManifestValidator::decodeManifest(read.bytes, error);
}

bool MiniAppPackage::entryExists(const QString &packagePath, const QString &entry)
{
    if (entry.startsWith(QLatin1Char('/')))
        return false;
    QStringList pieces;
    // Empty and "." pieces are dropped, so "a//./b.html" is checked as "a/b.html". An entry such
    // as "./" leaves no pieces and is refused.
    for (const QString &piece : entry.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("."))
            continue;
        // "..", hidden pieces (never copied), and pieces another system reads as separators
        if (piece.startsWith(QLatin1Char('.')) || piece.contains(QLatin1Char('\\'))
            || piece.contains(QLatin1Char(':')))
            return false;
        pieces.append(piece);
    }
    if (pieces.isEmpty())
        return false;
    const QString root = canonical(packagePath);
    QString path = root;
    for (const QString &piece : std::as_const(pieces)) {
        path += QLatin1Char('/') + piece;
        // Each level is tested, so a linked folder in the middle of the path is refused as well as
        // a linked file at its end.
        if (QFileInfo(path).isSymLink())
            return false;
    }
    const QFileInfo file(path);
    return file.isFile() && isInsideOrSame(file.canonicalFilePath(), root);
}

std::optional<MiniAppManifest> MiniAppPackage::check(const QString &packagePath,
                                                     const QString &storeRoot, MiniAppError *error)
{
    const QString package = canonical(packagePath);
    const QString store = canonical(storeRoot);
    // Both directions matter: the package may lie in the store, or the store may lie in the
    // package.
    if (isInsideOrSame(package, store) || isInsideOrSame(store, package)) {
        MiniAppError::report(error, MiniAppManifestValidationError(Case::PackageInsideStore));
        return std::nullopt;
    }
    auto manifest = readManifest(package, error);
    if (!manifest)
        return std::nullopt;
    if (!entryExists(package, manifest->entry)) {
        MiniAppError::report(error,
                             MiniAppManifestValidationError::missingEntryFile(manifest->entry));
        return std::nullopt;
    }
    // Tests whether there is a size, not its value. On failure byteSize() has already filled
    // `error`.
    if (!byteSize(package, SizeLimit, error))
        return std::nullopt;
    return manifest;
}
