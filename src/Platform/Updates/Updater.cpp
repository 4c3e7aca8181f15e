/*
 * Fetches the signed release feed, compares its version with the running one and, once the user
 * agrees, stores the package and hands it to the installer. runSession() ties the steps together:
 * checkFeed(), the driver's offer, download(), then the install. The steps are coroutines on the
 * event loop, so m_busy marks a running session and turns away a second one until it ends. The
 * feed address and the two switches live in Defaults; the constructor listens for their changes
 * and turns them into signals and timers. The updater may be destroyed while a coroutine is
 * suspended, which is why each one tests a QPointer to it after waiting.
 */
#include "Updater.h"

#include "Platform/Files/Defaults.h"
#include "Platform/Process/Logging.h"
#include "SemanticVersion.h"
#include "UpdaterUserDriver.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QSaveFile>
#include <QStandardPaths>

using namespace std::chrono_literals;

namespace {

constexpr qint64 MaxFeedBytes = 1024 * 1024;
constexpr auto FeedTimeout = 30s;
constexpr auto DownloadTimeout = 10min;
constexpr auto FirstBackgroundCheck = 1min;
constexpr auto BackgroundCheckInterval = 24h;

// A coroutine awaiting a reply can resume from the reply's own finished signal, where Qt requires
// deleteLater() instead of a plain delete.
struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

Updater::CheckResult failedCheck(Updater::Error error, const QString &message)
{
    return {Updater::CheckResult::Outcome::Failed, {}, error, message};
}

Updater::DownloadResult failedDownload(Updater::Error error, const QString &message)
{
    return {{}, error, message};
}

QNetworkRequest requestFor(const QUrl &url, std::chrono::milliseconds timeout,
                           const QString &version)
{
    QNetworkRequest request(url);
    // Redirects may not leave HTTPS.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // The transfer timeout counts time in which no bytes move, not the whole transfer: a download
    // of 20 minutes passes a limit of 10 as long as data keeps coming. When it expires, Qt aborts
    // the reply.
    request.setTransferTimeout(int(timeout.count()));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Brimlet/") + version);
    return request;
}

// Maps a finished reply to a failure, or nothing when it is a 200 answer.
std::optional<std::pair<Updater::Error, QString>> replyFailure(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The status is 0 when no HTTP answer came, since an unset attribute converts to 0. Cancelled
    // and timed-out replies are tested too because they can already carry a 200 from headers that
    // arrived before the abort.
    if (status == 0 || reply->error() == QNetworkReply::OperationCanceledError
        || reply->error() == QNetworkReply::TimeoutError) {
        return std::pair {Updater::Error::Network,
                          QStringLiteral("Brimlet could not reach the update server: %1")
                              .arg(reply->errorString())};
    }
    if (status != 200) {
        return std::pair {Updater::Error::HttpStatus,
                          QStringLiteral("The update server answered with HTTP %1.").arg(status)};
    }
    return std::nullopt;
}

} // namespace

Updater::Updater(Options options, UpdaterUserDriver *driver, PackageInstaller *installer,
                 QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_driver(driver)
    , m_installer(installer)
{
    if (m_options.currentVersion.isEmpty())
        m_options.currentVersion = QCoreApplication::applicationVersion();
    // Gives setBusy() its starting point, so that the first signal marks a real change and not
    // just the first call.
    m_lastCanCheck = canCheckForUpdates();
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
        if (key == FeedUrlKey) {
            setBusy(m_busy); // re-evaluates canCheckForUpdates
        } else if (key == AutomaticChecksKey) {
            Q_EMIT automaticallyChecksForUpdatesChanged();
            if (automaticallyChecksForUpdates())
                scheduleBackgroundCheck(FirstBackgroundCheck);
            else
                m_nextBackgroundCheck.cancel();
        } else if (key == AutomaticDownloadsKey) {
            Q_EMIT automaticallyDownloadsUpdatesChanged();
        }
    });
}

Updater::~Updater() = default;

QUrl Updater::feedUrl() const
{
    // An address without a scheme, such as "example.com/feed.json", parses as a relative URL and
    // so counts as no feed, just like an empty or malformed text.
    const QString text = Defaults::shared().stringValue(FeedUrlKey).trimmed();
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.isRelative() ? url : QUrl();
}

bool Updater::canCheckForUpdates() const
{
    return !m_busy && !feedUrl().isEmpty();
}

bool Updater::automaticallyChecksForUpdates() const
{
    return Defaults::shared().boolValue(AutomaticChecksKey, true);
}

void Updater::setAutomaticallyChecksForUpdates(bool on)
{
    // The signal is not emitted here: it comes from the constructor's handler for
    // Defaults::changed, which also arms or cancels the timer.
    Defaults::shared().setValue(AutomaticChecksKey, on);
}

bool Updater::automaticallyDownloadsUpdates() const
{
    return Defaults::shared().boolValue(AutomaticDownloadsKey, false);
}

void Updater::setAutomaticallyDownloadsUpdates(bool on)
{
    Defaults::shared().setValue(AutomaticDownloadsKey, on);
}

// Emits only when the combined answer of canCheckForUpdates() flips. Without a feed, for example,
// going busy changes nothing, as the answer was false before and stays false.
void Updater::setBusy(bool busy)
{
    m_busy = busy;
    const bool canCheck = canCheckForUpdates();
    if (canCheck == m_lastCanCheck)
        return;
    m_lastCanCheck = canCheck;
    Q_EMIT canCheckForUpdatesChanged(canCheck);
}

bool Updater::urlAllowed(const QUrl &url) const
{
    if (url.scheme() == QLatin1String("https"))
        return true;
    return m_options.allowInsecureUrls && url.scheme() == QLatin1String("http");
}

QString Updater::downloadDirectory() const
{
    if (!m_options.downloadDirectory.isEmpty())
        return m_options.downloadDirectory;
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/Brimlet/Updates");
}

void Updater::start()
{
    if (automaticallyChecksForUpdates())
        scheduleBackgroundCheck(FirstBackgroundCheck);
}

void Updater::scheduleBackgroundCheck(std::chrono::milliseconds delay)
{
    m_nextBackgroundCheck = Clock::shared().schedule(delay, this, [this] {
        // The next check is armed before this one runs, so the daily rhythm goes on even when this
        // check is skipped or fails.
        scheduleBackgroundCheck(BackgroundCheckInterval);
        checkForUpdatesInBackground();
    });
}

void Updater::checkForUpdates()
{
    if (!canCheckForUpdates())
        return;
    runSession(true);
}

void Updater::checkForUpdatesInBackground()
{
    // A check that falls into a running session is dropped, not queued; the timer brings the next
    // one.
    if (!canCheckForUpdates() || !automaticallyChecksForUpdates())
        return;
    runSession(false);
}

// Runs one session from check to install. Callers drop the returned task: a QCoro task starts at
// once and carries on without its owner. m_busy is therefore already set when the call returns to
// them. With userInitiated false, a failed check or an up-to-date answer goes to the log only.
QCoro::Task<> Updater::runSession(bool userInitiated)
{
    QPointer<Updater> self(this);
    setBusy(true);
    const CheckResult check = co_await checkFeed();
    if (!self)
        co_return;

    switch (check.outcome) {
    case CheckResult::Outcome::Failed:
        qCWarning(lcUpdater, "Brimlet: update check failed: %s", qPrintable(check.message));
        if (userInitiated)
            m_driver->showError(check.message);
        break;
    case CheckResult::Outcome::UpToDate:
        qCInfo(lcUpdater, "Brimlet %s is up to date.", qPrintable(currentVersion()));
        if (userInitiated)
            m_driver->showUpToDate(currentVersion());
        break;
    case CheckResult::Outcome::UpdateAvailable: {
        // Stays empty unless a background session fetches the package ahead of the offer. A
        // failure of that early download is not shown; the empty path makes the code below try
        // again once the user has agreed.
        DownloadResult downloaded;
        if (!userInitiated && automaticallyDownloadsUpdates()) {
            downloaded = co_await download(check.release);
            if (!self)
                co_return;
        }
        // The session stays busy while the offer is open, so no other check can start until it is
        // answered.
        const bool install = co_await m_driver->offerUpdate(check.release, currentVersion());
        if (!self)
            co_return;
        if (!install)
            break;
        if (downloaded.path.isEmpty()) {
            downloaded = co_await download(check.release);
            if (!self)
                co_return;
        }
        // Shown in background sessions too, because by now the user has agreed and is waiting for
        // a result.
        if (downloaded.path.isEmpty()) {
            m_driver->showError(downloaded.message);
            break;
        }
        if (const QString error = m_installer->install(downloaded.path); !error.isEmpty())
            m_driver->showError(error);
        break;
    }
    }
    // Cleared before the signal, so that a listener to sessionFinished can start another check
    // right away.
    setBusy(false);
    Q_EMIT sessionFinished();
}

QCoro::Task<Updater::CheckResult> Updater::checkFeed()
{
    QPointer<Updater> self(this);
    const QUrl url = feedUrl();
    // runSession() is only entered with a feed set, but this method is public and can be called
    // directly.
    if (url.isEmpty())
        co_return failedCheck(Error::NoFeed, QStringLiteral("No update feed is set up."));
    if (!urlAllowed(url)) {
        co_return failedCheck(Error::InsecureUrl,
                              QStringLiteral("The update feed must be served over HTTPS."));
    }

    ReplyPtr reply(m_network.get(requestFor(url, FeedTimeout, currentVersion())));
    QNetworkReply *raw = reply.get();
    // Stops a feed that grows past 1 MiB while it is still arriving; exactly 1048576 bytes still
    // pass. The abort ends the reply as cancelled, which replyFailure() reports as a Network
    // error.
    connect(raw, &QNetworkReply::downloadProgress, raw, [raw](qint64 received, qint64) {
        if (received > MaxFeedBytes)
            raw->abort();
    });
    co_await reply.get();
    if (!self)
        co_return {};
    if (const auto failure = replyFailure(raw))
        co_return failedCheck(failure->first, failure->second);

    const auto parsed
        = UpdateFeed::parse(raw->readAll(), m_options.publicKey, m_options.architecture);
    if (const auto *error = std::get_if<UpdateFeed::Error>(&parsed)) {
        switch (*error) {
        case UpdateFeed::Error::NotJson:
            co_return failedCheck(Error::NotJson, QStringLiteral("The update feed is not valid."));
        case UpdateFeed::Error::BadSignature:
            co_return failedCheck(Error::BadSignature,
                                  QStringLiteral("The update feed is not signed with Brimlet's "
                                                 "release key, so no update is offered."));
        case UpdateFeed::Error::NoVerifier:
            co_return failedCheck(Error::NoVerifier,
                                  QStringLiteral("The update feed's signature cannot be checked "
                                                 "(%1), so no update is offered.")
                                      .arg(UpdateFeed::verifierProblem().value_or(QString())));
        case UpdateFeed::Error::InvalidRelease:
            co_return failedCheck(Error::InvalidRelease,
                                  QStringLiteral("The update feed does not describe a usable "
                                                 "release."));
        case UpdateFeed::Error::NoPackage:
            co_return failedCheck(Error::NoPackage,
                                  QStringLiteral("The new release has no package for this "
                                                 "computer (%1).")
                                      .arg(m_options.architecture));
        }
    }

    const UpdateRelease release = std::get<UpdateRelease>(parsed);
    const auto offered = SemanticVersion::parse(release.version);
    const auto current = SemanticVersion::parse(currentVersion());
    // A build without a readable version takes any release as newer.
    const bool newer = !current || offered->compare(*current) > 0;
    // The comparison is strict: with 1.4.0 running, an offered 1.4.0 or 1.3.9 gives UpToDate. The
    // release is filled in either way, but runSession() reads it only for UpdateAvailable.
    co_return CheckResult {newer ? CheckResult::Outcome::UpdateAvailable
                                 : CheckResult::Outcome::UpToDate,
                           release,
                           Error::None,
                           {}};
}

// Streams the package into a temporary file while counting and hashing it, and gives it its final
// name only after size and hash match the release. The release is taken by value so that the
// coroutine keeps its own copy across suspensions.
QCoro::Task<Updater::DownloadResult> Updater::download(UpdateRelease release)
{
    QPointer<Updater> self(this);
    if (!urlAllowed(release.packageUrl)) {
        co_return failedDownload(Error::InsecureUrl,
                                 QStringLiteral("The update package must be served over HTTPS."));
    }
    const QString folder = downloadDirectory();
    // The result is not needed: if the folder cannot be made, opening the file below fails and
    // reports it.
    QDir().mkpath(folder);
    // Version 1.4.0 on amd64 gives "brimlet_1.4.0_amd64.deb". The three texts go into one arg()
    // call, which fills all places in a single pass, so a "%2" inside the folder name is left
    // alone.
    const QString path = QStringLiteral("%1/brimlet_%2_%3.deb")
                             .arg(folder, release.version, m_options.architecture);

    // The package is written at its own path in our cache folder: QSaveFile would write through
    // a link there, into whatever file it points to.
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        co_return failedDownload(
            Error::WriteFailed,
            QStringLiteral("The update cannot be saved to %1: %2").arg(folder, file.errorString()));
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 received = 0;
    bool tooLarge = false;
    bool writeFailed = false;

    ReplyPtr reply(
        m_network.get(requestFor(release.packageUrl, DownloadTimeout, currentVersion())));
    QNetworkReply *raw = reply.get();
    // Runs for each piece that arrives and keeps the package out of memory. The body of an answer
    // other than 200 is left unread, so an error page is neither counted nor written.
    connect(raw, &QNetworkReply::readyRead, raw, [&, raw] {
        if (raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            return;
        const QByteArray chunk = raw->readAll();
        received += chunk.size();
        // With a size of 1000 and 900 bytes received, a chunk of 200 makes 1100 and stops the
        // transfer before that chunk is hashed or written. The flag is set before abort(), which
        // can finish the reply at once, and nothing captured is touched afterwards.
        if (received > release.size) {
            tooLarge = true;
            raw->abort();
            return;
        }
        hash.addData(chunk);
        // A failed write is only remembered here and reported after the size and hash checks.
        writeFailed = writeFailed || file.write(chunk) != chunk.size();
    });
    co_await reply.get();
    // The handler refers to locals of this coroutine, while the reply lives on until its deferred
    // deletion; a late readyRead must not reach them.
    QObject::disconnect(raw, &QNetworkReply::readyRead, nullptr, nullptr);
    if (!self)
        co_return {};

    const auto failure = replyFailure(raw);
    // Tested before the reply's own failure, because the abort for an oversized body also shows up
    // there as a cancelled request and would be reported as a Network error. A 200 answer that
    // ends early, say 300 of 1000 bytes, is caught here too.
    if (tooLarge || (!failure && received != release.size)) {
        file.cancelWriting();
        co_return failedDownload(Error::SizeMismatch,
                                 QStringLiteral("The downloaded update has the wrong size and was "
                                                "deleted."));
    }
    if (failure) {
        file.cancelWriting();
        co_return failedDownload(failure->first, failure->second);
    }
    if (hash.result() != release.sha256) {
        file.cancelWriting();
        co_return failedDownload(Error::HashMismatch,
                                 QStringLiteral("The downloaded update does not match the signed "
                                                "release and was deleted."));
    }
    // commit() renames the temporary file to its final path, replacing an earlier download of the
    // same name. Until then nothing new appears under that path, and a QSaveFile that is never
    // committed discards its data.
    if (writeFailed || !file.commit()) {
        co_return failedDownload(Error::WriteFailed,
                                 QStringLiteral("The update cannot be saved to %1.").arg(folder));
    }
    co_return DownloadResult {path, Error::None, {}};
}
