/*
 * Joins the mini-app authoring documents into one Markdown text, in the order of the given paths.
 * markdown() leaves out each file that readUtf8() turns down, and falls back to the built-in text
 * when none could be read.
 */
#include "MiniAppAuthoringDocs.h"

#include <QFile>
#include <QSet>

namespace {

const QString Separator = QStringLiteral("\n\n---\n\n");
// Each document is a few dozen KiB; a file far larger than that is not one of them.
constexpr qint64 MaxDocumentBytes = 1024 * 1024;

std::optional<QString> readUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxDocumentBytes)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // fromUtf8() would silently put replacement characters in place of bad bytes, so a damaged
    // file is refused as a whole instead.
    if (!QByteArrayView(bytes).isValidUtf8())
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

} // namespace

const QStringList &MiniAppAuthoringDocs::resourcePaths()
{
    static const QStringList paths {QStringLiteral(":/authoring/MiniApp_Spec.md"),
                                    QStringLiteral(":/authoring/MiniApp_Design_System.md")};
    return paths;
}

const QString &MiniAppAuthoringDocs::builtInText()
{
    static const QString text
        = QStringLiteral("# Brimlet Mini-App Spec\n"
                         "Create a folder with manifest.json, index.html, brimlet-ui.css.\n"
                         "Use Live Activity layout patterns and --vy-* CSS tokens.\n"
                         "See Docs/3_Features/MiniApp_Spec.md in the Brimlet repo.");
    return text;
}

QString MiniAppAuthoringDocs::markdown(const QStringList &paths)
{
    QStringList documents;
    QSet<QString> read;
    for (const QString &path : paths) {
        if (read.contains(path))
            continue;
        const auto text = readUtf8(path);
        if (!text)
            continue;
        // Recorded after a successful read, so a repeated path adds its text once.
        read.insert(path);
        documents.append(*text);
    }
    // One readable document is returned without a separator; an empty but readable file still
    // counts as a document.
    return documents.isEmpty() ? builtInText() : documents.join(Separator);
}
