/*
 * Keeps the settings as one JSON object in a file, through a QSettings format registered here. The
 * constructor prepares the file before QSettings sees it: the folder is made, the mode tightened
 * and content that cannot be parsed moved aside. Each change in setValue() or remove() is written
 * to disk by flush() before changed() goes out. shared() hands out one object for the standard
 * file unless setShared() has put another in its place.
 */
#include "Defaults.h"

#include "AtomicFile.h"
#include "JsonCoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray bytes = device.readAll();
    // An empty file is what createPrivateFile() leaves before the first write, so it means no
    // settings, not an error. The constructor makes the same exception.
    if (bytes.trimmed().isEmpty())
        return true;
    const auto object = JsonCoding::parseObject(bytes);
    if (!object)
        return false;
    // Only the top level becomes keys; a nested object stays one value.
    for (auto it = object->begin(); it != object->end(); ++it)
        map.insert(it.key(), it.value().toVariant());
    return true;
}

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    const QByteArray bytes = JsonCoding::pretty(object) + '\n';
    return device.write(bytes) == bytes.size();
}

QSettings::Format jsonFormat()
{
    // Registered once, since each registration uses up one of the few custom formats QSettings has
    // room for.
    static const QSettings::Format format
        = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

// Not owned: whoever sets it has to call setShared(nullptr) before destroying the object. Null
// means the standard file.
Defaults *g_override = nullptr;

constexpr mode_t PrivateFileMode = 0600;

// The settings are the user's alone: a looser file left by an older version is tightened.
void tightenFile(const QString &path)
{
    struct stat info = {};
    const QByteArray native = QFile::encodeName(path);
    // A file with 0644 becomes 0600. A missing one fails the stat and is left for
    // createPrivateFile(). As stat follows links, the file behind a link is the one tightened.
    if (::stat(native.constData(), &info) == 0 && S_ISREG(info.st_mode)
        && (info.st_mode & 07777) != PrivateFileMode)
        ::chmod(native.constData(), PrivateFileMode);
}

// QSettings replaces the file through a temporary one that takes over the mode of the file it
// replaces; an empty owner-only file before the first write makes every later one owner-only.
void createPrivateFile(const QString &path)
{
    // O_EXCL makes this do nothing when the file is there, so flush() can call it before every
    // write without touching the content.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PrivateFileMode);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

Defaults::Defaults(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_path(filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    // Only a missing folder is made private. ensurePrivateDirectory() would also tighten an
    // existing one, and a path given by a caller may lie in a folder that is not the program's
    // own.
    if (!QFileInfo(folder).isDir())
        AtomicFile::ensurePrivateDirectory(folder);
    tightenFile(filePath);
    // Read once before QSettings opens it, so that a broken file is renamed before a later write
    // could replace it. A missing file is not broken, but one above 16 MiB counts as unreadable.
    const AtomicFile::ReadResult existing = AtomicFile::read(filePath, 16 * 1024 * 1024);
    bool broken = existing.status == AtomicFile::ReadStatus::Unreadable;
    if (existing.status == AtomicFile::ReadStatus::Ok && !existing.bytes.trimmed().isEmpty())
        broken = !JsonCoding::parseObject(existing.bytes).has_value();
    if (broken) {
        qWarning(
            "Brimlet: the settings file %s cannot be read; it is kept aside and defaults are used.",
            qPrintable(filePath));
        AtomicFile::moveAside(filePath);
    }
    m_settings = std::make_unique<QSettings>(filePath, jsonFormat());
    m_settings->setFallbacksEnabled(false);
}

Defaults::~Defaults() = default;

QString Defaults::standardFilePath()
{
    // The program's own settings folder: owner-only, an older, looser one tightened.
    const QString path = defaultFilePath();
    AtomicFile::ensurePrivateDirectory(QFileInfo(path).absolutePath());
    return path;
}

QString Defaults::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Brimlet/defaults.json");
}

Defaults &Defaults::shared()
{
    if (g_override)
        return *g_override;
    // Built by the first call that finds no override, so with setShared() called early enough the
    // standard file and its folder are not touched.
    static Defaults standard(standardFilePath());
    return standard;
}

int Defaults::removeInterruptedWrites(const QString &filePath)
{
    // The temporary files of QSettings' atomic writes: "<file>.XXXXXX" beside the file.
    const QFileInfo file(filePath);
    // The name is escaped so its dot matches only a dot. "defaults.json.a1B2c3" matches; a file
    // set aside as "defaults.json.unreadable-..." does not, as its ending is longer and has
    // hyphens.
    const QRegularExpression pattern(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(file.fileName())));
    int removed = 0;
    const QDir folder = file.absoluteDir();
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (entry.isSymLink() || !pattern.match(entry.fileName()).hasMatch())
            continue;
        if (QFile::remove(entry.filePath())) {
            ++removed;
            qCInfo(lcFiles) << "removed what an interrupted write left:" << entry.filePath();
        }
    }
    return removed;
}

void Defaults::setShared(Defaults *defaults)
{
    g_override = defaults;
}

QString Defaults::filePath() const
{
    return m_path;
}

bool Defaults::contains(const QString &key) const
{
    return m_settings->contains(key);
}

QVariant Defaults::value(const QString &key, const QVariant &fallback) const
{
    return m_settings->value(key, fallback);
}

bool Defaults::boolValue(const QString &key, bool fallback) const
{
    const QVariant v = m_settings->value(key);
    // Types are checked instead of using toBool(), which takes nearly any non-empty string for
    // true. Here a number is true unless it is 0, and a string or a missing key gives the
    // fallback.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int
        || v.typeId() == QMetaType::LongLong)
        return v.toDouble() != 0;
    return fallback;
}

QString Defaults::stringValue(const QString &key, const QString &fallback) const
{
    const QVariant v = m_settings->value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : fallback;
}

int Defaults::intValue(const QString &key, int fallback) const
{
    bool ok = false;
    // Looser than boolValue(): the string "12" converts to 12. A missing key or a string such as
    // "abc" leaves ok false and gives the fallback, which a plain 0 could not be told from.
    const int v = m_settings->value(key).toInt(&ok);
    return ok ? v : fallback;
}

double Defaults::doubleValue(const QString &key, double fallback) const
{
    bool ok = false;
    const double v = m_settings->value(key).toDouble(&ok);
    return ok ? v : fallback;
}

QStringList Defaults::stringList(const QString &key) const
{
    const QVariant v = m_settings->value(key);
    QStringList out;
    // Items that are not strings are dropped, not converted: ["a", 1, "b"] gives "a" and "b". A
    // missing key gives an empty list.
    for (const QVariant &item : v.toList()) {
        if (item.typeId() == QMetaType::QString)
            out.append(item.toString());
    }
    return out;
}

void Defaults::setValue(const QString &key, const QVariant &value)
{
    // An unchanged value costs no write and sends no signal. contains() is needed too: an absent
    // key reads as an invalid QVariant, which would equal an invalid value being stored.
    if (m_settings->contains(key) && m_settings->value(key) == value)
        return;
    m_settings->setValue(key, value);
    flush();
    // Sent after the write, so a listener can ask lastWriteSucceeded(), and sent even if it
    // failed, because the new value holds in memory.
    Q_EMIT changed(key);
}

void Defaults::remove(const QString &key)
{
    if (!m_settings->contains(key))
        return;
    m_settings->remove(key);
    flush();
    Q_EMIT changed(key);
}

bool Defaults::lastWriteSucceeded() const
{
    return m_lastWriteOk;
}

void Defaults::flush()
{
    // Has to come before sync(), which would otherwise create the file with a mode of its own.
    createPrivateFile(m_path);
    m_settings->sync();
    m_lastWriteOk = m_settings->status() == QSettings::NoError;
    // Every change comes through here, so the warning is given once for each object, not at every
    // failed write; lastWriteSucceeded() still follows each one.
    if (!m_lastWriteOk && !m_reportedWriteFailure) {
        m_reportedWriteFailure = true;
        qWarning("Brimlet: settings cannot be saved to %s; changes last until quit.",
                 qPrintable(m_path));
    }
}
