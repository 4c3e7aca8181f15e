/*
 * Answers whether some application handles a link scheme by scanning the desktop's association
 * files for the scheme's MIME type. isRegistered() builds the type and the list of files, and
 * listsHandler() scans one file, section by section, until it finds a named entry. Only a yes or
 * no is needed, so the first hit ends the search and the precedence among the files plays no part.
 */
#include "SchemeHandlers.h"

#include <QFile>
#include <QStandardPaths>
#include <QStringList>

namespace {

// mimeinfo.cache and mimeapps.list are small; a file larger than this is none of them.
constexpr qint64 MaxListBytes = 4 * 1024 * 1024;

// Whether a "<mime type>=<desktop entries>" line of `sections` in the file names an entry for
// `mimeType`. A removal ([Removed Associations]) is not an association.
bool listsHandler(const QString &path, const QString &mimeType, const QStringList &sections)
{
    QFile file(path);
    // A missing file has size 0 and then fails to open, so it simply lists nothing.
    if (file.size() > MaxListBytes || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // The '=' belongs to the key so that "geo" does not match a line for "geometry".
    const QByteArray key = mimeType.toUtf8() + '=';
    bool inSection = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(MaxListBytes).trimmed();
        if (line.startsWith('[')) {
            inSection = sections.contains(QString::fromUtf8(line));
            continue;
        }
        if (!inSection || !line.startsWith(key))
            continue;
        const QByteArray entries = line.mid(key.size());
        // Lists usually end in ';', which splits off an empty last piece: "a.desktop;" gives
        // "a.desktop" and "". A line with nothing but separators names no application.
        for (const QByteArray &entry : entries.split(';'))
            if (!entry.trimmed().isEmpty())
                return true;
    }
    return false;
}

} // namespace

bool SchemeHandlers::isRegistered(const QString &scheme)
{
    if (scheme.isEmpty())
        return false;
    // The keys are compared byte by byte, so "GEO" has to become "geo" first.
    const QString mimeType = QStringLiteral("x-scheme-handler/") + scheme.toLower();
    const QStringList chosen {QStringLiteral("[Default Applications]"),
                              QStringLiteral("[Added Associations]")};
    QStringList lists;
    for (const QString &folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        lists.append(folder + QStringLiteral("/mimeapps.list"));
    for (const QString &folder :
         QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        lists.append(folder + QStringLiteral("/mimeapps.list"));
        if (listsHandler(folder + QStringLiteral("/mimeinfo.cache"), mimeType,
                         {QStringLiteral("[MIME Cache]")}))
            return true;
    }
    for (const QString &list : std::as_const(lists))
        if (listsHandler(list, mimeType, chosen))
            return true;
    return false;
}
