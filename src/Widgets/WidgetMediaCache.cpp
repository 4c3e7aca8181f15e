#include "WidgetMediaCache.h"

#include "WidgetCacheFiles.h"

#include "Platform/Files/AtomicFile.h"
#include "Storage/AppPaths.h"
#include "Widgets/Payloads/WidgetURL.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFileInfo>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

namespace {

std::unique_ptr<WidgetMediaCache> &sharedSlot()
{
    static std::unique_ptr<WidgetMediaCache> cache;
    return cache;
}

// A file the cache wrote: never a link (a store replaces one), and a picture, as only pictures
// are stored. Anything else there (a link put in its place, a file cut short or overwritten)
// is a miss, so the picture is fetched again and its store replaces it.
QByteArray readFile(const QString &path)
{
    if (QFileInfo(path).isSymLink())
        return {};
    const AtomicFile::ReadResult read = AtomicFile::read(path, WidgetMediaCache::MaxItemBytes);
    if (read.status != AtomicFile::ReadStatus::Ok || !WidgetMediaCache::isImage(read.bytes))
        return {};
    return read.bytes;
}

} // namespace

WidgetMediaCache::WidgetMediaCache(FolderProvider folder)
    : m_folder(std::move(folder))
    , m_disk(std::make_unique<QThreadPool>())
{
    m_disk->setMaxThreadCount(1);
}

WidgetMediaCache::~WidgetMediaCache()
{
    m_disk->waitForDone();
}

WidgetMediaCache &WidgetMediaCache::shared()
{
    auto &slot = sharedSlot();
    if (!slot)
        slot = std::make_unique<WidgetMediaCache>(
            [] { return AppPaths::widgetCacheSubfolder(u"Media"_qs); });
    return *slot;
}

void WidgetMediaCache::setShared(std::unique_ptr<WidgetMediaCache> cache)
{
    sharedSlot() = std::move(cache);
}

QString WidgetMediaCache::fileName(const QString &key)
{
    return WidgetCacheFiles::fileName(key);
}

bool WidgetMediaCache::isImage(const QByteArray &bytes)
{
    QByteArray copy = bytes; // QBuffer needs a non-const array; the copy shares the data
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return !QImageReader::imageFormat(&buffer).isEmpty();
}

std::optional<QString> WidgetMediaCache::diskFile(const QString &key) const
{
    const std::optional<QString> folder = m_folder ? m_folder() : std::nullopt;
    if (!folder)
        return std::nullopt;
    return *folder + u'/' + fileName(key);
}

QCoro::Task<std::optional<QByteArray>> WidgetMediaCache::data(QUrl url)
{
    const QString key = WidgetURL::key(url);
    if (const QByteArray *bytes = m_memory.find(key))
        co_return *bytes;
    const std::optional<QString> path = diskFile(key);
    if (!path)
        co_return std::nullopt;

    const std::weak_ptr<int> alive = m_alive;
    QFuture<QByteArray> reading = QtConcurrent::run(m_disk.get(), readFile, *path);
    QByteArray bytes = co_await reading;
    if (alive.expired())
        co_return std::nullopt;
    if (const QByteArray *stored = m_memory.find(key)) // stored while the file was read
        co_return *stored;
    if (bytes.isEmpty())
        co_return std::nullopt;
    m_memory.insert(key, bytes);
    co_return bytes;
}

void WidgetMediaCache::store(const QByteArray &bytes, const QUrl &url)
{
    if (bytes.isEmpty() || bytes.size() > MaxItemBytes || !isImage(bytes))
        return;
    const QString key = WidgetURL::key(url);
    m_memory.insert(key, bytes);

    const std::optional<QString> path = diskFile(key);
    if (!path)
        return;
    m_disk->start([path = *path, bytes] {
        AtomicFile::write(path, bytes, AtomicFile::Privacy::Private); // a failed write keeps memory
        WidgetCacheFiles::trimFolder(QFileInfo(path).path(), MaxDiskBytes);
    });
}

void WidgetMediaCache::waitForDisk()
{
    m_disk->waitForDone();
}
