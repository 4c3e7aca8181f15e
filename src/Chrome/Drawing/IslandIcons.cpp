#include "IslandIcons.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString iconPath(const QString &name)
{
    return QStringLiteral(":/icons/%1.svg").arg(name);
}

// Names come from outside too (mini-app manifests); only plain symbol names may become a path.
bool isSymbolName(const QString &name)
{
    if (name.isEmpty() || name.size() > 64 || name.startsWith(QLatin1Char('.')))
        return false;
    // The limit of 128 is needed because isLetterOrNumber() also accepts other scripts. A slash
    // fails, so a name cannot reach another folder.
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.')
            && c != QLatin1Char('-') && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

} // namespace

IslandIcons::IslandIcons(QObject *parent)
    : QObject(parent)
{
}

bool IslandIcons::has(const QString &name)
{
    return isSymbolName(name) && QFileInfo::exists(iconPath(name));
}

QString IslandIcons::path(const QString &name)
{
    return has(name) ? iconPath(name) : iconPath(fallbackName);
}

QStringList IslandIcons::names()
{
    QStringList names;
    const QStringList files = QDir(QStringLiteral(":/icons"))
                                  .entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        names.append(file.chopped(4));
    return names;
}
