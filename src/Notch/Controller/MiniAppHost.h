#pragma once

#include "IslandState.h"
#include "MiniApps/Gateway/MiniAppGatewayRouting.h"
#include "MiniApps/MiniAppChromeAction.h"
#include "MiniApps/Packages/InstalledMiniApp.h"
#include "MiniApps/Packages/MiniAppError.h"
#include "MiniApps/Packages/PendingMiniAppInstall.h"
#include "MiniApps/RavloHandling.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <optional>

class IslandNavigation;
class LLMProvider;
class MiniAppActivityStore;
class MiniAppNotifications;
class MiniAppPinStore;
class MiniAppStore;
class MiniAppWebRuntime;
class UrlOpener;

// What the mini-app host stands on besides the island: the apps pinned to the ask home, the live
// activities the pages publish, the web engine the pages run in, the apps' notifications and the
// desktop's opener of web addresses. All of them outlive the host.
struct MiniAppHostServices
{
    MiniAppPinStore &pins;
    MiniAppActivityStore &activities;
    MiniAppWebRuntime &runtime;
    MiniAppNotifications &notifications;
    UrlOpener &urls;
};

// The island as the host of its mini-apps: the installed apps the apps screen and the ask home's
// pinned strip list, the one app open on the mini-app screen with the height and chrome button
// its page asked for, pins, deletes, a proposed package waiting for the user's Install, and the
// requests of a running page's bridge and web view (RavloHandling). The live activities a page
// publishes go to the activity store it is handed, which the ask home shows. It is also what the
// desktop-assistant gateway reaches (MiniAppGatewayRouting): the apps listed, a package proposed
// for the user's Install, an app opened, the authoring documents.
//
// The view-model owns one for the island's whole run; it reaches the island's screens through
// IslandNavigation.
class MiniAppHost : public QObject, public RavloHandling, public MiniAppGatewayRouting
{
    Q_OBJECT
    // the web runtime is handed the host as an object and reaches it through the interface
    Q_INTERFACES(RavloHandling)
    QML_ELEMENT
    QML_UNCREATABLE("The mini-app host is a part of the island's view-model.")
    Q_MOC_INCLUDE("MiniApps/Activities/MiniAppActivityStore.h")

    // the installed apps in list order, as the views show them (see MiniAppViewData::app)
    Q_PROPERTY(QVariantList miniApps READ miniAppsForQml NOTIFY miniAppsChanged)
    Q_PROPERTY(int miniAppCount READ miniAppCount NOTIFY miniAppsChanged)
    Q_PROPERTY(QVariantMap activeApp READ activeAppForQml NOTIFY activeMiniAppChanged)
    Q_PROPERTY(bool hasActiveApp READ hasActiveApp NOTIFY activeMiniAppChanged)
    Q_PROPERTY(bool activeAppPinned READ activeAppPinned NOTIFY activeAppPinnedChanged)
    Q_PROPERTY(QString miniAppsStatus READ miniAppsStatusText NOTIFY miniAppsStatusChanged)
    Q_PROPERTY(bool hasMiniAppsStatus READ hasMiniAppsStatus NOTIFY miniAppsStatusChanged)
    Q_PROPERTY(
        QVariantMap pendingInstall READ pendingInstallForQml NOTIFY pendingMiniAppInstallChanged)
    Q_PROPERTY(bool hasPendingInstall READ hasPendingInstall NOTIFY pendingMiniAppInstallChanged)
    Q_PROPERTY(double miniAppBodyHeight READ miniAppBodyHeight NOTIFY miniAppBodyHeightChanged)
    Q_PROPERTY(bool hasChromeAction READ hasChromeAction NOTIFY miniAppChromeActionChanged)
    Q_PROPERTY(QString chromeTitle READ chromeTitle NOTIFY miniAppChromeActionChanged)
    Q_PROPERTY(bool chromeInteractive READ chromeInteractive NOTIFY miniAppChromeActionChanged)
    Q_PROPERTY(QStringList pinnedIds READ pinnedIds NOTIFY pinnedIdsChanged)
    // the apps pinned to the ask home, in pin order
    Q_PROPERTY(QVariantList pinnedHomeApps READ pinnedHomeAppsForQml NOTIFY pinnedIdsChanged)
    // the web runtime's view of an app (MiniAppWebRuntime); empty until the runtime is ready
    Q_PROPERTY(QUrl runtimeViewUrl READ runtimeViewUrl NOTIFY runtimeChanged)
    // the web runtime is being started for the app on screen
    Q_PROPERTY(bool runtimeStarting READ runtimeStarting NOTIFY runtimeChanged)
    // why the runtime could not be loaded, or empty
    Q_PROPERTY(QString runtimeError READ runtimeError NOTIFY runtimeChanged)
    // the live activities the ask home's strip lists
    Q_PROPERTY(MiniAppActivityStore *activityStore READ activityStore CONSTANT)

public:
    // a freshly opened app's body height, and the floor of a page's wish
    static constexpr double freshBodyHeight = 160;
    static constexpr double minimumBodyHeight = 64;
    // Outside clicks are ignored this long after an app opens.
    static constexpr std::chrono::milliseconds openGrace {350};
    // The retired example whose activities and parked view every reload removes.
    static inline const QString RetiredActivityAppId
        = QStringLiteral("app.brimlet.examples.cheap-power");
    static inline const QString AppNotInstalledText = QStringLiteral("App not installed");
    // What the gateway tells the desktop assistant after a proposal.
    static inline const QString ProposalMessage
        = QStringLiteral("Confirm Install in the Brimlet island Apps screen.");

    // Makes the store of installed apps over the program's MiniApps folder, installs the example
    // apps (see setExamplesInstalledOnRequest) and lists the apps. The provider (may be null: a
    // page's question then fails) must outlive the host.
    MiniAppHost(IslandNavigation &navigation, const MiniAppHostServices &services,
                LLMProvider *provider, QObject *parent = nullptr);
    ~MiniAppHost() override;

    // Whether hosts made from now on leave the example apps (MiniAppDefaultSeed) to
    // installExamples() instead of installing them when made. The program asks for that so its
    // start does not wait for the copies: it installs them after the island's first frame.
    static void setExamplesInstalledOnRequest(bool onRequest);
    // Installs the example apps and lists the apps again, once; the first listing of the apps
    // (reloadMiniApps(), as the apps screen does when it opens) does it first if nothing asked.
    void installExamples();

    MiniAppStore &miniAppStore() { return *m_store; }
    MiniAppActivityStore *activityStore() const { return &m_services.activities; }
    LLMProvider *provider() const { return m_provider; }

    const QList<InstalledMiniApp> &miniApps() const { return m_miniApps; }
    QVariantList miniAppsForQml() const { return m_miniAppsForQml; }
    int miniAppCount() const { return int(m_miniApps.size()); }
    const std::optional<InstalledMiniApp> &activeMiniApp() const { return m_activeMiniApp; }
    QVariantMap activeAppForQml() const;
    bool hasActiveApp() const { return m_activeMiniApp.has_value(); }
    bool activeAppPinned() const;
    const std::optional<QString> &miniAppsStatus() const { return m_miniAppsStatus; }
    QString miniAppsStatusText() const { return m_miniAppsStatus.value_or(QString()); }
    bool hasMiniAppsStatus() const { return m_miniAppsStatus.has_value(); }
    const std::optional<PendingMiniAppInstall> &pendingMiniAppInstall() const
    {
        return m_pendingInstall;
    }
    QVariantMap pendingInstallForQml() const;
    bool hasPendingInstall() const { return m_pendingInstall.has_value(); }
    double miniAppBodyHeight() const { return m_bodyHeight; }
    bool miniAppBodyHeightLocked() const { return m_bodyHeightLocked; }
    double miniAppMeasuredHeight() const { return m_measuredHeight; }
    const std::optional<MiniAppChromeAction> &miniAppChromeAction() const { return m_chromeAction; }
    bool hasChromeAction() const { return m_chromeAction.has_value(); }
    QString chromeTitle() const { return m_chromeAction ? m_chromeAction->title : QString(); }
    bool chromeInteractive() const { return m_chromeAction && m_chromeAction->interactive; }
    QStringList pinnedIds() const;
    // The installed apps of the pins, in pin order (pins of apps not installed are passed over).
    QList<InstalledMiniApp> pinnedHomeMiniApps() const;
    QVariantList pinnedHomeAppsForQml() const;
    // How many live activities the ask home shows now.
    int homeStripActivityCount() const;
    QUrl runtimeViewUrl() const;
    bool runtimeStarting() const;
    QString runtimeError() const;
    // The next step of the web runtime's start (MiniAppWebRuntime::continueStart), taken by the
    // mini-app screen between its frames.
    Q_INVOKABLE void continueRuntimeStart();
    // The island's view item (a QQuickItem) the web runtime prepares its first view in.
    void setRuntimeViewPlace(QObject *place);

    // Lists the installed apps again (the examples installed first, see installExamples()),
    // drops pins of apps no longer there and removes the retired example's activities and parked
    // view.
    Q_INVOKABLE void reloadMiniApps();
    // Opens the app on the mini-app screen. An app whose web view is parked keeps the height,
    // lock and chrome button it had; any other starts afresh.
    void openMiniApp(const InstalledMiniApp &app);
    Q_INVOKABLE void openMiniApp(const QString &id);
    // A tap on a live activity: opens its app, from the list or from its folder, else says the
    // app is not installed on the apps screen.
    Q_INVOKABLE void openMiniAppFromActivity(const QString &appId);
    Q_INVOKABLE void toggleMiniAppHomePin(const QString &id);
    // Deletes the app with everything kept about it (its parked view, activities, pin, place,
    // storage); an example stays deleted at later starts.
    Q_INVOKABLE void uninstallMiniApp(const QString &id);
    // The apps screen's order after a drag, pinned apps first.
    Q_INVOKABLE void saveOrder(const QStringList &ids);
    // Reads and checks a proposed package; a valid one waits for the user's Install (replacing
    // one that waited), an invalid one leaves the waiting one and puts its reason in the status
    // line. The reason when invalid.
    std::optional<MiniAppError> beginPendingInstall(const QString &packagePath, bool isDemo);
    Q_INVOKABLE void confirmPendingMiniAppInstall();
    Q_INVOKABLE void cancelPendingMiniAppInstall();
    // The chrome button and an activity's media control, sent to the page.
    Q_INVOKABLE void invokeChromeAction();
    Q_INVOKABLE void invokeActivityAction(const QString &appId, const QString &activityId,
                                          const QString &action);

    // Leaving the mini-app screen for the apps screen or the ask home: no app is active, no
    // chrome button, no status line.
    void leaveApp();
    void setMiniAppsStatus(const std::optional<QString> &status);
    // The mini-app screen's height as the root view measured it (small changes are dropped).
    void updateMiniAppMeasuredHeight(double height);

    // RavloHandling
    void ravloClose() override;
    void ravloResize(double height, bool lock) override;
    void ravloSetChromeAction(const std::optional<QString> &title, bool interactive) override;
    QCoro::Task<AskResult> ravloAskLLM(QString prompt) override;
    void ravloSetActivity(const QString &appId, const QString &activityId, const QString &title,
                          const std::optional<QString> &detail, std::optional<double> endsAtMs,
                          const std::optional<QString> &icon,
                          const std::optional<QString> &artworkURL, MiniAppActivity::Kind kind,
                          bool isPlaying) override;
    void ravloClearActivity(const QString &appId, const QString &activityId) override;
    void ravloOpenExternalURL(const QUrl &url) override;
    // RavloHandling and MiniAppGatewayRouting
    QObject *object() override { return this; }

    // MiniAppGatewayRouting
    QJsonArray gatewayListApps() override;
    Result gatewayProposeInstall(const QString &packagePath) override;
    Result gatewayOpenApp(const QString &id) override;
    QString gatewaySpecMarkdown() override;

    // The largest body height a page may ask for on a screen this high.
    static double bodyHeightCap(double screenHeight);

Q_SIGNALS:
    void miniAppsChanged();
    void activeMiniAppChanged();
    void activeAppPinnedChanged();
    void miniAppsStatusChanged();
    void pendingMiniAppInstallChanged();
    void miniAppBodyHeightChanged();
    void miniAppMeasuredHeightChanged();
    void miniAppChromeActionChanged();
    void pinnedIdsChanged();
    // The ask home's activity strip may show another list.
    void homeStripChanged();
    void runtimeChanged();

private:
    std::optional<InstalledMiniApp> findApp(const QString &id) const;
    void setMiniApps(const QList<InstalledMiniApp> &apps);
    void setActiveMiniApp(const std::optional<InstalledMiniApp> &app);
    void setPendingInstall(const std::optional<PendingMiniAppInstall> &pending);
    void setBodyHeight(double height);
    void setMeasuredHeight(double height);
    void setChromeAction(const std::optional<MiniAppChromeAction> &action);
    void askForNotificationsIfUndecided();
    // Keeps what the open app's page asked for, for when its parked page comes back.
    void rememberActivePage();

    IslandNavigation &m_navigation;
    MiniAppHostServices m_services;
    LLMProvider *m_provider = nullptr;
    std::unique_ptr<MiniAppStore> m_store;
    bool m_examplesInstalled = false;

    QList<InstalledMiniApp> m_miniApps;
    QVariantList m_miniAppsForQml;
    std::optional<InstalledMiniApp> m_activeMiniApp;
    std::optional<QString> m_miniAppsStatus;
    std::optional<PendingMiniAppInstall> m_pendingInstall;
    double m_bodyHeight = freshBodyHeight;
    bool m_bodyHeightLocked = false;
    double m_measuredHeight = 0;
    std::optional<MiniAppChromeAction> m_chromeAction;

    // What each app's page asked for (height, lock, chrome button) when it was last on screen.
    struct PageState
    {
        double bodyHeight = freshBodyHeight;
        bool bodyHeightLocked = false;
        double measuredHeight = 0;
        std::optional<MiniAppChromeAction> chromeAction;
    };
    QHash<QString, PageState> m_pageStates;
};
