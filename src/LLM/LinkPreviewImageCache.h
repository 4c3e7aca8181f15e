#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

// The bytes of link-preview images: the 48 most recently used in memory, all of them on disk in
// the "LinkPreviews" cache folder, where they survive restarts. The folder is trimmed to
// MaxDiskBytes after every write, oldest files first. Images of 4 MiB or more are never kept.
//
// Memory is used on the main thread; file reads, writes and trims run one at a time on the
// cache's own worker thread, in the order they were asked for.
class LinkPreviewImageCache
{
public:
    static constexpr int MaxMemoryItems = 48;
    static constexpr qint64 MaxDiskBytes = 12'582'912;
    static constexpr qsizetype MaxImageBytes = 4'194'304; // this size and above is not kept

    // `folder` gives the folder (creating it) at each use, or nothing for memory only.
    using FolderProvider = std::function<std::optional<QString>()>;
    explicit LinkPreviewImageCache(FolderProvider folder = {});
    ~LinkPreviewImageCache();

    // The program's cache. Start-up installs one on the "LinkPreviews" folder; until then (and
    // in tests that install none) the shared cache keeps images in memory only.
    static LinkPreviewImageCache &shared();
    static void setShared(std::unique_ptr<LinkPreviewImageCache> cache);

    // The bytes stored for the image, or empty bytes when none are (an empty or unreadable file
    // counts as none). Reading makes the image the most recently used.
    QCoro::Task<QByteArray> data(QUrl image);
    // Keeps the bytes in memory at once and writes them to disk on the worker.
    void store(const QByteArray &bytes, const QUrl &image);

    // The file name of a key: its UTF-8 bytes in Base64, "/" as "_" and "+" as "-".
    static QString fileName(const QString &key);

    // Waits until every disk step asked for so far is done (tests, shutdown).
    void waitForDisk();

    // Keys in memory, least recently used first.
    QStringList memoryKeys() const { return m_order; }

private:
    void touch(const QString &key);
    void insertMemory(const QByteArray &bytes, const QString &key);
    static void trimDisk(const QString &folder);

    FolderProvider m_folder;
    QHash<QString, QByteArray> m_memory;
    QStringList m_order;
    std::unique_ptr<QThreadPool> m_disk;
};
