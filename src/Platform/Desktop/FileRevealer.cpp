/*
 * Asks the file manager over D-Bus to show a file, without blocking, and opens the file's folder
 * instead when there is no session bus or the call fails. shared() returns the installed override,
 * else one desktop revealer made on first use.
 */
#include "FileRevealer.h"

#include "UrlOpener.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QUrl>

namespace {

// Borrowed, not owned: whoever installs it keeps it alive until it is replaced or reset.
FileRevealer *g_override = nullptr;

constexpr int FileManagerTimeoutMs = 5000;

void openFolderOf(const QString &path)
{
    UrlOpener::shared().open(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace

FileRevealer &FileRevealer::shared()
{
    if (g_override)
        return *g_override;
    static DesktopFileRevealer desktop;
    return desktop;
}

void FileRevealer::setShared(FileRevealer *revealer)
{
    g_override = revealer;
}

void DesktopFileRevealer::reveal(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderOf(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The interface takes URIs, so the path is percent-encoded: a space becomes %20.
    call << QStringList {QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // Has no parent, so it deletes itself in the handler below; `path` is captured by value
    // because it outlives this call.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, FileManagerTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [path](QDBusPendingCallWatcher *finished) {
                         if (QDBusPendingReply<>(*finished).isError())
                             openFolderOf(path);
                         finished->deleteLater();
                     });
}
