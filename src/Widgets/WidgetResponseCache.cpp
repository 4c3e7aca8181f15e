/*
 * Looks a URL up in memory first and then in its JSON file, and sends each accepted body to both.
 * Both paths turn the URL into a masked key and get the file path from diskFile(), which also
 * queues the purge once. Disk steps are static functions or lambdas that hold copies, so the
 * worker touches no member of the cache; a read's result comes back through a future and enters
 * memory only after the coroutine resumes. The single worker thread is what keeps a store's write
 * ahead of a later read of the same URL.
 */
#include "WidgetResponseCache.h"

#include "WidgetCacheFiles.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/JsonCoding.h"
#include "Platform/Time/Clock.h"
#include "Storage/AppPaths.h"
#include "Widgets/Payloads/WidgetURL.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace {

const QString SecretMask = u"<secret>"_qs;

std::unique_ptr<WidgetResponseCache> &sharedSlot()
{
    static std::unique_ptr<WidgetResponseCache> cache;
    return cache;
}

// The body may be any bytes while JSON strings hold text, hence base64; its alphabet is ASCII, so
// the Latin-1 conversion loses nothing.
QByteArray encodeEntry(const QString &key, const QByteArray &data, const QDateTime &expiresAt)
{
    return JsonCoding::compact(QJsonObject {
        {u"key"_qs, key},
        {u"data"_qs, QString::fromLatin1(data.toBase64())},
        {u"expiresAt"_qs, JsonCoding::toReferenceSeconds(expiresAt)},
    });
}

struct StoredEntry
{
    QString key;
    QByteArray data;
    QDateTime expiresAt;
};

// All three fields must be present and of the right type, or the file counts as unreadable.
// Decoding aborts on a bad base64 character because the default mode skips it and would yield a
// body that differs from the stored one.
std::optional<StoredEntry> decodeEntry(const QByteArray &bytes)
{
    const auto object = JsonCoding::parseObject(bytes);
    if (!object)
        return std::nullopt;
    const QJsonValue key = object->value(u"key"_qs);
    const QJsonValue data = object->value(u"data"_qs);
    const auto expiresAt = JsonCoding::referenceDate(object->value(u"expiresAt"_qs));
    if (!key.isString() || !data.isString() || !expiresAt)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(data.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return StoredEntry {key.toString(), *decoded, *expiresAt};
}

// The largest body, 2,097,151 bytes, becomes 2,796,204 base64 characters; the limit of 4,198,398
// bytes leaves the rest for the key and the expiry. A failed read gives empty bytes, which
// decodeEntry() then rejects.
QByteArray readAll(const QString &path)
{
    const AtomicFile::ReadResult read
        = AtomicFile::read(path, 2 * WidgetResponseCache::MaxBodyBytes + 4096);
    return read.status == AtomicFile::ReadStatus::Ok ? read.bytes : QByteArray();
}

} // namespace

WidgetResponseCache::WidgetResponseCache(FolderProvider folder)
    : m_folder(std::move(folder))
    , m_disk(std::make_unique<QThreadPool>())
{
    m_disk->setMaxThreadCount(1); // one disk step at a time, in order
}

// Queued writes finish before the members go. A coroutine still waiting in data() resumes later
// and learns from its weak pointer that the cache is gone.
WidgetResponseCache::~WidgetResponseCache()
{
    m_disk->waitForDone();
}

WidgetResponseCache &WidgetResponseCache::shared()
{
    auto &slot = sharedSlot();
    if (!slot) {
        slot = std::make_unique<WidgetResponseCache>(
            [] { return AppPaths::widgetCacheSubfolder(u"Responses"_qs); });
    }
    return *slot;
}

// Destroys the earlier cache, which waits for its disk steps, so references taken from shared()
// before this call dangle. After a null pointer the next shared() builds the default cache.
void WidgetResponseCache::setShared(std::unique_ptr<WidgetResponseCache> cache)
{
    sharedSlot() = std::move(cache);
}

void WidgetResponseCache::addSecret(const QString &secret)
{
    if (secret.isEmpty() || m_secrets.contains(secret))
        return;
    m_secrets.append(secret);
    m_secrets.append(WidgetURL::queryComponent(secret)); // as it stands in a URL
}

// The secrets are replaced at each call, so URLs that differ only in a registered secret share one
// entry. A key made before addSecret() is not rewritten.
QString WidgetResponseCache::key(const QUrl &url) const
{
    QString key = WidgetURL::key(url);
    for (const QString &secret : m_secrets)
        key.replace(secret, SecretMask);
    return key;
}

QString WidgetResponseCache::fileName(const QString &key)
{
    return WidgetCacheFiles::fileName(key) + u".json"_qs;
}

std::optional<QString> WidgetResponseCache::diskFile(const QString &key)
{
    const std::optional<QString> folder = m_folder ? m_folder() : std::nullopt;
    if (!folder)
        return std::nullopt;
    // The flag is set only once a folder is there, so a cache that starts without one still purges
    // later. The purge is queued before the caller queues its own read or write, and therefore
    // runs first.
    if (!m_purged) {
        m_purged = true;
        m_disk->start(
            [folder = *folder, now = Clock::shared().now()] { purgeExpired(folder, now); });
    }
    return *folder + u'/' + fileName(key);
}

QCoro::Task<std::optional<QByteArray>> WidgetResponseCache::data(QUrl url)
{
    const QString entryKey = key(url);
    const QDateTime now = Clock::shared().now();
    if (const Entry *entry = m_memory.find(entryKey)) {
        if (entry->expiresAt > now)
            co_return entry->data;
        m_memory.remove(entryKey);
    }
    const std::optional<QString> path = diskFile(entryKey);
    if (!path)
        co_return std::nullopt;

    // A local copy in the coroutine's frame, so it can be asked after the cache itself is
    // destroyed; no member may be touched before that check.
    const std::weak_ptr<int> alive = m_alive;
    QFuture<std::optional<Entry>> reading
        = QtConcurrent::run(m_disk.get(), &WidgetResponseCache::readFile, *path, entryKey, now);
    std::optional<Entry> entry = co_await reading;
    if (alive.expired())
        co_return std::nullopt;
    // A store made while the file was read is newer than the file.
    if (const Entry *stored = m_memory.find(entryKey))
        co_return stored->expiresAt > Clock::shared().now() ? std::optional(stored->data)
                                                            : std::nullopt;
    if (!entry)
        co_return std::nullopt;
    m_memory.insert(entryKey, *entry);
    co_return entry->data;
}

void WidgetResponseCache::store(const QByteArray &body, const QUrl &url, double ttlSeconds)
{
    // NaN fails the comparison too.
    if (body.isEmpty() || body.size() > MaxBodyBytes || !(ttlSeconds > 0))
        return;
    const QString entryKey = key(url);
    // The cap keeps the conversion in range: even an infinite lifetime becomes 1e15 ms, which fits
    // qint64. A lifetime of 90.5 s becomes 90,500 ms.
    const QDateTime expiresAt
        = Clock::shared().now().addMSecs(qint64(std::min(ttlSeconds, 1e12) * 1000.0));
    m_memory.insert(entryKey, {body, expiresAt});

    const std::optional<QString> path = diskFile(entryKey);
    if (!path)
        return;
    // Taken from the path, so the trim works on the folder just written to without asking the
    // provider again.
    const QString folder = QFileInfo(*path).path();
    m_disk->start([path = *path, folder, entryKey, body, expiresAt] {
        // A failed write leaves the entry in memory only.
        AtomicFile::write(path, encodeEntry(entryKey, body, expiresAt),
                          AtomicFile::Privacy::Private);
        WidgetCacheFiles::trimFolder(folder, MaxDiskBytes);
    });
}

void WidgetResponseCache::waitForDisk()
{
    m_disk->waitForDone();
}

std::optional<WidgetResponseCache::Entry>
WidgetResponseCache::readFile(const QString &path, const QString &key, const QDateTime &now)
{
    const auto stored = decodeEntry(readAll(path));
    // Unreadable files and files of another key are misses and stay for a later store.
    if (!stored || stored->key != key)
        return std::nullopt;
    // Removing the file cannot lose a newer body: a store made meanwhile has its write queued
    // behind this read. The key was compared first, so an expired file of another key is left for
    // the purge.
    if (stored->expiresAt <= now) {
        QFile::remove(path);
        return std::nullopt;
    }
    return Entry {stored->data, stored->expiresAt};
}

// Files that do not decode are left in place; only the size trim after a store can take them.
void WidgetResponseCache::purgeExpired(const QString &folder, const QDateTime &now)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString &name : names) {
        const QString path = folder + u'/' + name;
        const auto stored = decodeEntry(readAll(path));
        if (stored && stored->expiresAt <= now)
            QFile::remove(path);
    }
}
