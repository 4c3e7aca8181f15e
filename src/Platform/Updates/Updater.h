#pragma once

#include "Platform/Time/Clock.h"
#include "UpdateFeed.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <memory>

class UpdaterUserDriver;
class PackageInstaller;

// Brimlet's own updater: reads the signed release feed named in the defaults, offers only a
// strictly newer version, downloads its package only over HTTPS, accepts it only when its SHA-256
// matches the signed feed, and hands it to the system's package installer once the user agreed.
// It never runs anything it downloaded.
class Updater : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
    Q_PROPERTY(bool automaticallyDownloadsUpdates READ automaticallyDownloadsUpdates WRITE
                   setAutomaticallyDownloadsUpdates NOTIFY automaticallyDownloadsUpdatesChanged)
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    Q_PROPERTY(bool hasFeed READ hasFeed NOTIFY canCheckForUpdatesChanged)

public:
    static inline const QString FeedUrlKey = QStringLiteral("updates.feedURL");
    static inline const QString AutomaticChecksKey = QStringLiteral("updates.automaticallyChecks");
    static inline const QString AutomaticDownloadsKey
        = QStringLiteral("updates.automaticallyDownloads");

    struct Options
    {
        QString currentVersion; // empty: the application's version
        QByteArray publicKey = UpdateFeed::builtInPublicKey();
        QString architecture = UpdateFeed::debianArchitecture();
        QString downloadDirectory; // empty: <cache>/Brimlet/Updates
        bool allowInsecureUrls = false; // tests against a loopback server
    };

    enum class Error {
        None,
        NoFeed,
        InsecureUrl,
        Network,
        HttpStatus,
        NotJson,
        BadSignature,
        InvalidRelease,
        NoPackage,
        SizeMismatch,
        HashMismatch,
        WriteFailed,
        NoVerifier,
    };
    Q_ENUM(Error)

    struct CheckResult
    {
        enum class Outcome { UpdateAvailable, UpToDate, Failed };
        Outcome outcome = Outcome::Failed;
        UpdateRelease release;
        Error error = Error::None;
        QString message; // for the user when failed
    };
    struct DownloadResult
    {
        QString path; // the verified package, empty on failure
        Error error = Error::None;
        QString message;
    };

    Updater(Options options, UpdaterUserDriver *driver, PackageInstaller *installer,
            QObject *parent = nullptr);
    ~Updater() override;

    QString currentVersion() const { return m_options.currentVersion; }
    QUrl feedUrl() const;
    bool hasFeed() const { return !feedUrl().isEmpty(); }
    // False while a check (or the update it leads to) runs, or when no feed is configured.
    bool canCheckForUpdates() const;
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    bool automaticallyDownloadsUpdates() const;
    void setAutomaticallyDownloadsUpdates(bool on);

    // Arms the background checks when they are switched on.
    void start();
    // The user asked: check now and show every outcome, up to date and errors included.
    Q_INVOKABLE void checkForUpdates();
    // A scheduled check: offers a newer release, keeps failures in the log.
    void checkForUpdatesInBackground();

    // The steps, for the sessions above and for tests.
    QCoro::Task<CheckResult> checkFeed();
    QCoro::Task<DownloadResult> download(UpdateRelease release);

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);
    void automaticallyChecksForUpdatesChanged();
    void automaticallyDownloadsUpdatesChanged();
    // A session ended (tests wait for it).
    void sessionFinished();

private:
    QCoro::Task<> runSession(bool userInitiated);
    void setBusy(bool busy);
    void scheduleBackgroundCheck(std::chrono::milliseconds delay);
    bool urlAllowed(const QUrl &url) const;
    QString downloadDirectory() const;

    Options m_options;
    UpdaterUserDriver *m_driver;
    PackageInstaller *m_installer;
    QNetworkAccessManager m_network;
    bool m_busy = false;
    bool m_lastCanCheck = false;
    ScheduledCall m_nextBackgroundCheck;
};
