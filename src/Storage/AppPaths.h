#pragma once

#include <QString>
#include <optional>

// Where the program keeps its files. Data that must last lives in a "Brimlet" folder under the
// XDG data folder (~/.local/share/Brimlet), data that may be thrown away under the XDG cache
// folder (~/.cache/Brimlet). Every accessor creates its folder (and parents) before returning
// it and never deletes anything; errors are left for the caller's read or write to report.
// The folders are the user's alone: created 0700, and an older, looser folder is tightened.
class AppPaths
{
public:
    AppPaths() = delete;

    static QString applicationSupportDirectory();
    static QString miniAppsDirectory();
    static QString miniAppStorageDirectory();
    static QString agentDirectory();
    static std::optional<QString> linkPreviewCacheDirectory();
    static std::optional<QString> widgetCacheSubfolder(const QString &name);
    // The web engine's profile of the mini-app pages (their web storage and cookies) and its
    // cache.
    static QString miniAppWebProfileDirectory();
    static std::optional<QString> miniAppWebCacheDirectory();
    // The artwork of the media playing, as files the desktop's media controls read.
    static std::optional<QString> nowPlayingDirectory();

    // Files kept directly in the data root.
    static QString historyFile();
    static QString bridgeDiscoveryFile();
    // The notifications waiting for their time, kept by the notification centre.
    static QString notificationsFile();

    // At start, before any store writes: removes what writes interrupted by a crash or a kill
    // left in the data, cache and settings folders. Returns how many files went.
    static int removeInterruptedWrites();

    // Tests point the two base folders (the parents of "Brimlet") elsewhere; an empty string
    // restores the XDG locations.
    static void setBaseDirectoriesForTesting(const QString &dataBase, const QString &cacheBase);

private:
    static QString dataBase();
    static std::optional<QString> cacheBase();
    static std::optional<QString> cacheRoot();
    static QString ensureFolder(const QString &path);
    static void takeOverLegacyFolder(const QString &base);
};
