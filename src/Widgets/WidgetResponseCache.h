#pragma once

#include "WidgetCacheMemory.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

// The raw bodies of web-service responses, kept for a lifetime the caller chooses, so asking for
// the same card again costs no request, also after a restart. The 80 most recently used entries
// live in memory; every entry also has a file in the "Responses" cache folder, holding its key,
// its body and its expiry.
//
// Keys are the request URL's encoded text, with every registered secret (a service key) masked,
// so no key reaches a file name or a file. A file whose key differs from the one asked for is a
// miss, as is a file that does not read. At the first disk access the folder is purged of
// expired entries; after every store it is trimmed to MaxDiskBytes, oldest files first.
//
// Memory is used on the main thread; file reads, writes and trims run one at a time, in the
// order asked for, on the cache's own worker thread. Nothing is ever reported to the caller:
// without a folder the cache works in memory only.
class WidgetResponseCache
{
public:
    static constexpr int MaxMemoryItems = 80;
    static constexpr qsizetype MaxBodyBytes = 2'097'151; // 2 MiB and more is never kept
    static constexpr qint64 MaxDiskBytes = 64 * 1024 * 1024;

    // Gives the folder (creating it) at each use, or nothing for memory only.
    using FolderProvider = std::function<std::optional<QString>()>;
    explicit WidgetResponseCache(FolderProvider folder = {});
    ~WidgetResponseCache();

    // The program's cache on the "Responses" folder; tests install their own.
    static WidgetResponseCache &shared();
    static void setShared(std::unique_ptr<WidgetResponseCache> cache);

    // The body stored for the URL while it is fresh (until, not at, its expiry), else nothing.
    // A hit makes the entry the most recently used; reads never change an expiry.
    QCoro::Task<std::optional<QByteArray>> data(QUrl url);
    // Keeps 1 to MaxBodyBytes bytes for `ttlSeconds` (> 0; anything else stores nothing and
    // leaves an existing entry alone), replacing an earlier entry of the URL.
    void store(const QByteArray &body, const QUrl &url, double ttlSeconds);

    // Text that must never be stored: from now on it is masked in every key.
    void addSecret(const QString &secret);
    // The key of a URL: its encoded text with the secrets masked.
    QString key(const QUrl &url) const;
    // The file name of a key: WidgetCacheFiles::fileName() and ".json".
    static QString fileName(const QString &key);

    // Waits until every disk step asked for so far is done (tests, benchmarks).
    void waitForDisk();
    // Keys in memory, least recently used first.
    QStringList memoryKeys() const { return m_memory.order(); }

private:
    struct Entry
    {
        QByteArray data;
        QDateTime expiresAt;
    };

    std::optional<QString> diskFile(const QString &key);
    static std::optional<Entry> readFile(const QString &path, const QString &key,
                                         const QDateTime &now);
    static void purgeExpired(const QString &folder, const QDateTime &now);

    FolderProvider m_folder;
    WidgetCacheMemory<Entry> m_memory {MaxMemoryItems};
    QStringList m_secrets;
    bool m_purged = false;
    std::unique_ptr<QThreadPool> m_disk;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // for reads that outlive the cache
};
