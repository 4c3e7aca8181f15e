/*
 * Keeps a merged copy of the system's and the user's kdeglobals and signals when its content
 * changes. The file watch and both D-Bus signals lead to the same refresh(), which reads and
 * parses the files anew, lays them over each other and compares the result with the copy held. A
 * notice is therefore only a prompt to look; its arguments are not used.
 */
#include "KdeGlobals.h"

#include "Platform/Process/Logging.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString FileName = QStringLiteral("kdeglobals");

// A file that cannot be opened reads as empty text, so a user file that does not exist yet simply
// adds no entries to the merge.
QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// "BackgroundNormal[$e]" is the key "BackgroundNormal" with a flag for KDE's own reader
QString keyName(const QString &raw)
{
    const qsizetype flag = raw.indexOf(QLatin1String("[$"));
    return (flag < 0 ? raw : raw.left(flag)).trimmed();
}

} // namespace

KdeGlobals::KdeGlobals(const QString &userFile, const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_watch(userFile)
{
    // This first read emits changed() before anyone can be connected to it, so whoever creates the
    // object has to fetch the starting values itself.
    refresh();
    connect(&m_watch, &SettingsFileWatch::changed, this, &KdeGlobals::refresh);
    if (!bus.isConnected())
        return;
    QDBusConnection connection(bus);
    // a slot taking the whole message needs no registered types for the signals' arguments
    const bool kconfig = connection.connect(
        QString(), QStringLiteral("/kdeglobals"), QStringLiteral("org.kde.kconfig.notify"),
        QStringLiteral("ConfigChanged"), this, SLOT(kdeNotice(QDBusMessage)));
    // Subscribed in a statement of its own, so it is tried even when the first subscription
    // failed.
    const bool globalSettings = connection.connect(
        QString(), QStringLiteral("/KGlobalSettings"), QStringLiteral("org.kde.KGlobalSettings"),
        QStringLiteral("notifyChange"), this, SLOT(kdeNotice(QDBusMessage)));
    m_followsNotices = kconfig && globalSettings;
    if (!m_followsNotices)
        qCWarning(lcApp,
                  "Brimlet: KDE's notices of changed settings cannot be followed; "
                  "changes of kdeglobals are seen through the file alone.");
}

QString KdeGlobals::userFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(FileName);
}

bool KdeGlobals::isKdeDesktop(const QString &currentDesktop)
{
    // Whole names are compared: "X:KDE" matches, "KDE-X" does not.
    const QStringList names = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return std::any_of(names.begin(), names.end(), [](const QString &name) {
        return name.trimmed().compare(QLatin1String("KDE"), Qt::CaseInsensitive) == 0;
    });
}

KdeGlobals::Groups KdeGlobals::parse(const QString &contents)
{
    Groups groups;
    QString group;
    const QStringList lines = contents.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype end = line.indexOf(QLatin1Char(']'));
            // A header without its closing bracket clears the group, and the keys below it are
            // dropped until the next header instead of landing in the previous group.
            group = end > 0 ? line.mid(1, end - 1) : QString();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || group.isEmpty())
            continue;
        // Cut at the first '=', so "a=b=c" stores "b=c" under "a".
        groups[group].insert(keyName(line.left(eq)), line.mid(eq + 1).trimmed());
    }
    return groups;
}

QString KdeGlobals::value(const QString &group, const QString &key) const
{
    return m_groups.value(group).value(key);
}

void KdeGlobals::kdeNotice(const QDBusMessage &)
{
    refresh();
}

void KdeGlobals::refresh()
{
    // the system's defaults first, the user's own file over them
    QStringList files = QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation, FileName);
    // locateAll() lists the highest priority first and may include the user's file. That one is
    // taken out and appended last, and the rest reversed, so later inserts win: system files A, B
    // are read as B, A, user.
    files.removeAll(m_watch.path());
    std::reverse(files.begin(), files.end());
    files.append(m_watch.path());
    Groups groups;
    for (const QString &file : std::as_const(files)) {
        const Groups read = parse(readAll(file));
        // Merged key by key: a user's group with one key replaces that key and leaves the group's
        // other defaults standing.
        for (auto group = read.begin(); group != read.end(); ++group) {
            for (auto entry = group->begin(); entry != group->end(); ++entry)
                groups[group.key()].insert(entry.key(), entry.value());
        }
    }
    // One write can arrive both as a notice and through the watch; the second pass finds equal
    // groups and stays silent.
    if (groups == m_groups)
        return;
    m_groups = groups;
    Q_EMIT changed();
}
