#pragma once

#include "ClaudeDesktopMCPB.h"
#include "NotificationsSettingsSectionModel.h"
#include "RefreshWhileShown.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class ApplicationLauncher;
class NotificationAccess;

// The Apps tab: whether Claude Desktop can reach Brimlet (the gateway's discovery file is there
// and well formed), the button that installs our extension into Claude Desktop, the notifications
// section, and an example prompt to copy. The file and the package are looked at when the tab
// comes on screen and every 2 s while it is there, so the status follows the gateway.
class ClaudeBridgeSettingsSectionModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings window makes the section's model.")

    Q_PROPERTY(QString header MEMBER m_header CONSTANT)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY readyChanged)
    Q_PROPERTY(QString statusSymbol READ statusSymbol NOTIFY readyChanged)
    Q_PROPERTY(QString explanation MEMBER m_explanation CONSTANT)
    Q_PROPERTY(QString connectButton MEMBER m_connectButton CONSTANT)
    Q_PROPERTY(bool canConnect READ canConnect NOTIFY canConnectChanged)
    Q_PROPERTY(bool connecting READ connecting NOTIFY connectingChanged)
    Q_PROPERTY(bool installFailed READ installFailed NOTIFY installFailedChanged)
    Q_PROPERTY(QString installFailedText MEMBER m_installFailedText CONSTANT)
    Q_PROPERTY(NotificationsSettingsSectionModel *notifications READ notifications CONSTANT)
    Q_PROPERTY(QString exampleHeader MEMBER m_exampleHeader CONSTANT)
    Q_PROPERTY(QString examplePrompt MEMBER m_examplePrompt CONSTANT)
    Q_PROPERTY(bool copiedExample READ copiedExample NOTIFY copiedExampleChanged)
    Q_PROPERTY(QString copySymbol READ copySymbol NOTIFY copiedExampleChanged)
    Q_PROPERTY(QString copyTooltip READ copyTooltip NOTIFY copiedExampleChanged)
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)

public:
    static inline const QString ExamplePrompt = QStringLiteral(
        "Build a Brimlet mini-app: a 5-minute focus timer. When time is up, notify me. Call "
        "get_miniapp_spec first. In manifest.json include a short App Store-style summary (what "
        "it does, no technical jargon), then install_mini_app when ready. After that, reply only "
        "with Install steps and a short how-to-use \u2014 no technical dump.");
    static constexpr std::chrono::milliseconds RefreshInterval {2000};
    static constexpr std::chrono::milliseconds CopiedFor {2000};

    struct Services
    {
        NotificationAccess *notifications = nullptr;
        // The discovery file; the program's own in the data folder by default.
        QString discoveryFile;
        // Where the extension package is looked for and copied to.
        std::function<ClaudeDesktopMCPB::Locations()> packageLocations
            = &ClaudeDesktopMCPB::Locations::standard;
        // What opens the package in the desktop assistant; null: Connect fails.
        ApplicationLauncher *launcher = nullptr;
    };

    explicit ClaudeBridgeSettingsSectionModel(Services services, QObject *parent = nullptr);
    ~ClaudeBridgeSettingsSectionModel() override;

    bool ready() const { return m_ready; }
    QString statusTitle() const;
    QString statusSymbol() const;
    // An extension package was found at the last look.
    bool canConnect() const { return m_canConnect && !m_connecting; }
    bool connecting() const { return m_connecting; }
    bool installFailed() const { return m_installFailed; }
    NotificationsSettingsSectionModel *notifications() const { return m_notifications.get(); }
    bool copiedExample() const { return m_copiedExample; }
    QString copySymbol() const;
    QString copyTooltip() const;

    bool onScreen() const { return m_shown.onScreen(); }
    void setOnScreen(bool onScreen);

    // Reads the discovery file and looks for the package again.
    Q_INVOKABLE void refresh();
    // "Connect Claude Desktop": installs the extension through Claude Desktop; the red line shows
    // when no application could be started on the package.
    Q_INVOKABLE void connectClaudeDesktop();
    // Puts the example prompt on the clipboard; the button shows a check mark for 2 s.
    Q_INVOKABLE void copyExample();

Q_SIGNALS:
    void readyChanged();
    void canConnectChanged();
    void connectingChanged();
    void installFailedChanged();
    void copiedExampleChanged();
    void onScreenChanged();
    // The connect press came back (tests wait for it).
    void connectFinished(bool opened);

private:
    void setConnecting(bool connecting);

    Services m_services;
    std::unique_ptr<NotificationsSettingsSectionModel> m_notifications;
    bool m_ready = false;
    bool m_canConnect = false;
    bool m_connecting = false;
    bool m_installFailed = false;
    bool m_copiedExample = false;
    RefreshWhileShown m_shown {this, RefreshInterval, [this] { refresh(); }};

    const QString m_header = QStringLiteral("Claude Desktop");
    const QString m_explanation = QStringLiteral(
        "One button installs the Brimlet extension in Claude Desktop. After that, ask Claude to "
        "build a mini-app and confirm Install in Brimlet \u2192 Apps.");
    const QString m_connectButton = QStringLiteral("Connect Claude Desktop");
    const QString m_installFailedText
        = QStringLiteral("Couldn\u2019t open the extension. Is Claude Desktop installed?");
    const QString m_exampleHeader = QStringLiteral("Example code for Claude");
    const QString m_examplePrompt = ExamplePrompt;
};
