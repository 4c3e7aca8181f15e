/*
 * Keeps image bytes under their fully encoded address in two levels, a small memory map and a
 * folder of files. data() asks memory first and copies a disk hit into it; store() fills memory at
 * once and queues the write. The single worker thread gives disk steps their order, so a read
 * asked for after a store sees the finished write. Memory is touched only by the calling thread,
 * and the queued steps work on copies, so no lock is needed.
 */
#include "LinkPreviewImageCache.h"

#include "Platform/Files/AtomicFile.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace {

// Holds the one slot that shared() and setShared() both use, created on first use.
std::unique_ptr<LinkPreviewImageCache> &sharedSlot()
{
    static std::unique_ptr<LinkPreviewImageCache> cache;
    return cache;
}

// A missing, unreadable or empty file all give empty bytes, which data() takes as a miss.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

LinkPreviewImageCache::LinkPreviewImageCache(FolderProvider folder)
    : m_folder(std::move(folder))
    , m_disk(std::make_unique<QThreadPool>())
{
    m_disk->setMaxThreadCount(1); // one disk step at a time, in order
}

// Blocks until writes already queued have reached the disk.
LinkPreviewImageCache::~LinkPreviewImageCache()
{
    m_disk->waitForDone();
}

LinkPreviewImageCache &LinkPreviewImageCache::shared()
{
    auto &slot = sharedSlot();
    if (!slot)
        slot = std::make_unique<LinkPreviewImageCache>();
    return *slot;
}

// Destroys the previous cache, which waits for its disk steps, so references obtained from
// shared() before this call become invalid.
void LinkPreviewImageCache::setShared(std::unique_ptr<LinkPreviewImageCache> cache)
{
    sharedSlot() = std::move(cache);
}

QString LinkPreviewImageCache::fileName(const QString &key)
{
    QString name = QString::fromLatin1(key.toUtf8().toBase64());
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('+'), QLatin1Char('-'));
    return name;
}

// The members are used again after the wait, so the cache must outlive a pending read. A hit
// renews the image's place in memory but not its file's modification time, which trimDisk() sorts
// by.
QCoro::Task<QByteArray> LinkPreviewImageCache::data(QUrl image)
{
    const QString key = image.toString(QUrl::FullyEncoded);
    if (m_memory.contains(key)) {
        touch(key);
        co_return m_memory.value(key);
    }
    const std::optional<QString> folder = m_folder ? m_folder() : std::nullopt;
    if (!folder)
        co_return QByteArray();

    const QString path = *folder + QLatin1Char('/') + fileName(key);
    QFuture<QByteArray> reading = QtConcurrent::run(m_disk.get(), readFile, path);
    QByteArray bytes = co_await reading;
    if (bytes.isEmpty())
        co_return QByteArray();
    insertMemory(bytes, key);
    co_return bytes;
}

void LinkPreviewImageCache::store(const QByteArray &bytes, const QUrl &image)
{
    // Empty bytes are refused because data() uses them to report a miss.
    if (bytes.isEmpty() || bytes.size() >= MaxImageBytes)
        return;
    const QString key = image.toString(QUrl::FullyEncoded);
    insertMemory(bytes, key);

    const std::optional<QString> folder = m_folder ? m_folder() : std::nullopt;
    if (!folder)
        return;
    const QString path = *folder + QLatin1Char('/') + fileName(key);
    QThreadPool *disk = m_disk.get();
    // Captures copies and calls a static function, so the worker never reaches into the cache's
    // members. Trimming in the same step keeps other disk work from coming between the write and
    // the trim.
    disk->start([path, bytes, folder = *folder] {
        AtomicFile::write(path, bytes); // a failed write leaves the image in memory only
        trimDisk(folder);
    });
}

void LinkPreviewImageCache::waitForDisk()
{
    m_disk->waitForDone();
}

void LinkPreviewImageCache::touch(const QString &key)
{
    m_order.removeOne(key);
    m_order.append(key);
}

// Map and order list must hold the same keys, so both change here together. Storing a known key
// again only moves it to the end; a 49th key pushes out the first in the list.
void LinkPreviewImageCache::insertMemory(const QByteArray &bytes, const QString &key)
{
    m_memory.insert(key, bytes);
    touch(key);
    while (m_order.size() > MaxMemoryItems)
        m_memory.remove(m_order.takeFirst());
}

// Removes files by age until the total fits. At 13,000,000 bytes with an oldest file of 500,000,
// that one removal leaves 12,500,000, below the limit of 12,582,912, and the loop stops.
void LinkPreviewImageCache::trimDisk(const QString &folder)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    qint64 total = 0;
    for (const QFileInfo &entry : entries)
        total += entry.size();
    if (total <= MaxDiskBytes)
        return;

    QFileInfoList oldestFirst = entries;
    std::stable_sort(
        oldestFirst.begin(), oldestFirst.end(),
        [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() < b.lastModified(); });
    for (const QFileInfo &entry : oldestFirst) {
        if (total <= MaxDiskBytes)
            break;
        QFile::remove(entry.filePath());
        total -= entry.size();
    }
}
