#pragma once

#include "WidgetCacheMemory.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

// The bytes of the pictures widget cards show (posters, thumbnails, badges), by URL: the 64
// most recently used in memory, all of them as files in the "Media" cache folder, where they
// never expire but the folder is trimmed to MaxDiskBytes after every store, oldest files first.
// Only bytes that are a picture in a format the program reads are kept, and none above
// MaxItemBytes.
//
// Memory is used on the main thread; file reads, writes and trims run one at a time, in the
// order asked for, on the cache's own worker thread. Nothing is ever reported to the caller:
// without a folder the cache works in memory only.
class WidgetMediaCache
{
public:
    static constexpr int MaxMemoryItems = 64;
    static constexpr qint64 MaxDiskBytes = 41'943'040;
    static constexpr qsizetype MaxItemBytes = 4'194'304; // this size is still kept

    using FolderProvider = std::function<std::optional<QString>()>;
    explicit WidgetMediaCache(FolderProvider folder = {});
    ~WidgetMediaCache();

    // The program's cache on the "Media" folder; tests install their own.
    static WidgetMediaCache &shared();
    static void setShared(std::unique_ptr<WidgetMediaCache> cache);

    // The stored bytes, or nothing (an empty or unreadable file, one that is not a picture and a
    // link count as none). A hit makes the entry the most recently used.
    QCoro::Task<std::optional<QByteArray>> data(QUrl url);
    // Keeps the bytes in memory at once and writes them to disk on the worker.
    void store(const QByteArray &bytes, const QUrl &url);

    // The file name of a key (the URL's encoded text): WidgetCacheFiles::fileName().
    static QString fileName(const QString &key);
    // Whether the bytes are a picture the program can read (by their content, not their name).
    static bool isImage(const QByteArray &bytes);

    void waitForDisk();
    QStringList memoryKeys() const { return m_memory.order(); }

private:
    std::optional<QString> diskFile(const QString &key) const;

    FolderProvider m_folder;
    WidgetCacheMemory<QByteArray> m_memory {MaxMemoryItems};
    std::unique_ptr<QThreadPool> m_disk;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
