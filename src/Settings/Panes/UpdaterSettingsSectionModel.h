#pragma once

#include "Updates/CheckForUpdatesViewModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppActivation;
class Updater;

// The Updates tab: the running version, a check the user starts, and the updater's two automatic
// settings. The switches start from the updater's settings when the section is made (each new
// settings window) and write every change through to it; turning automatic checks off also turns
// automatic downloads off, since nothing would be downloaded without a check.
class UpdaterSettingsSectionModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings window makes the section's model.")

    Q_PROPERTY(QString header MEMBER m_header CONSTANT)
    Q_PROPERTY(QString versionTitle MEMBER m_versionTitle CONSTANT)
    Q_PROPERTY(QString versionLabel READ versionLabel CONSTANT)
    Q_PROPERTY(QString checkButton MEMBER m_checkButton CONSTANT)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(QString checksTitle MEMBER m_checksTitle CONSTANT)
    Q_PROPERTY(QString downloadsTitle MEMBER m_downloadsTitle CONSTANT)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
    Q_PROPERTY(bool automaticallyDownloadsUpdates READ automaticallyDownloadsUpdates WRITE
                   setAutomaticallyDownloadsUpdates NOTIFY automaticallyDownloadsUpdatesChanged)
    Q_PROPERTY(QString caption MEMBER m_caption CONSTANT)
    Q_PROPERTY(QString feedNote READ feedNote NOTIFY canCheckForUpdatesChanged)

public:
    static inline const QString Caption = QStringLiteral(
        "Brimlet comes as a direct download from brimlet.app (later also from get.brimlet.app), "
        "not from a software store. Updates are checked against its signed release feed and "
        "installed through your system's package installer.");
    static inline const QString NoFeedNote
        = QStringLiteral("No update feed is set up (updates.feedURL), so checks are off.");

    // `activation` brings the updater's windows to the front (none: they come as they come).
    explicit UpdaterSettingsSectionModel(Updater *updater, AppActivation *activation = nullptr,
                                         QObject *parent = nullptr);

    // "0.1.0 (512)": the release, then the build in parentheses; "?" stands for a value that is
    // missing or not text.
    static QString versionLabel(const QVariant &shortVersion, const QVariant &build);
    QString versionLabel() const;

    bool canCheckForUpdates() const { return m_checkModel.canCheckForUpdates(); }
    bool automaticallyChecksForUpdates() const { return m_automaticallyChecks; }
    void setAutomaticallyChecksForUpdates(bool on);
    bool automaticallyDownloadsUpdates() const { return m_automaticallyDownloads; }
    void setAutomaticallyDownloadsUpdates(bool on);
    // Why the check button stays off when no feed is configured; empty otherwise.
    QString feedNote() const;

    // "Check for Updates…": what the user sees next is the updater's.
    Q_INVOKABLE void checkForUpdates();

Q_SIGNALS:
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();
    void automaticallyDownloadsUpdatesChanged();

private:
    QPointer<Updater> m_updater;
    AppActivation *m_activation = nullptr;
    CheckForUpdatesViewModel m_checkModel;
    bool m_automaticallyChecks = false;
    bool m_automaticallyDownloads = false;

    const QString m_header = QStringLiteral("Updates");
    const QString m_versionTitle = QStringLiteral("Version");
    const QString m_checkButton = QStringLiteral("Check for Updates…");
    const QString m_checksTitle = QStringLiteral("Automatically check for updates");
    const QString m_downloadsTitle = QStringLiteral("Automatically download and install updates");
    const QString m_caption = Caption;
};
