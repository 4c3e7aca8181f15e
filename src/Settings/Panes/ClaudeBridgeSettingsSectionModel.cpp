/*
 * Keeps the state behind the Claude Desktop tab and signals its changes. While the tab is on
 * screen, m_shown runs refresh, which compares what is on disk with the stored flags. A connect
 * press runs as a coroutine that holds m_connecting until the launch has answered, then records
 * the outcome and emits connectFinished.
 */
#include "ClaudeBridgeSettingsSectionModel.h"

#include "MiniApps/Gateway/MiniAppBridgeSession.h"
#include "Platform/Desktop/ApplicationLauncher.h"
#include "Storage/AppPaths.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

ClaudeBridgeSettingsSectionModel::ClaudeBridgeSettingsSectionModel(Services services,
                                                                   QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_notifications(std::make_unique<NotificationsSettingsSectionModel>(m_services.notifications))
{
    // Settled once here, so refresh can use the path as it stands.
    if (m_services.discoveryFile.isEmpty())
        m_services.discoveryFile = AppPaths::bridgeDiscoveryFile();
    // the notifications section is on screen exactly while this tab is
    connect(this, &ClaudeBridgeSettingsSectionModel::onScreenChanged, m_notifications.get(),
            [this] { m_notifications->setOnScreen(onScreen()); });
}

ClaudeBridgeSettingsSectionModel::~ClaudeBridgeSettingsSectionModel() = default;

QString ClaudeBridgeSettingsSectionModel::statusTitle() const
{
    return m_ready ? QStringLiteral("Ready \u2014 Claude can install apps")
                   : QStringLiteral("Start Brimlet to connect Claude");
}

QString ClaudeBridgeSettingsSectionModel::statusSymbol() const
{
    return m_ready ? QStringLiteral("checkmark.circle.fill")
                   : QStringLiteral("exclamationmark.triangle.fill");
}

QString ClaudeBridgeSettingsSectionModel::copySymbol() const
{
    return m_copiedExample ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc");
}

QString ClaudeBridgeSettingsSectionModel::copyTooltip() const
{
    return m_copiedExample ? QStringLiteral("Copied") : QStringLiteral("Copy");
}

void ClaudeBridgeSettingsSectionModel::setOnScreen(bool onScreen)
{
    // The signal also carries the new state to the notifications section, through the connection
    // made in the constructor.
    if (m_shown.setOnScreen(onScreen))
        Q_EMIT onScreenChanged();
}

void ClaudeBridgeSettingsSectionModel::refresh()
{
    // the gateway's own reader: ready while a well-formed session is there, however old
    const bool ready = MiniAppBridgeSession::read(m_services.discoveryFile).has_value();
    // Signals go out only on a difference, because this runs every two seconds and would otherwise
    // make the bindings evaluate again each time.
    if (ready != m_ready) {
        m_ready = ready;
        Q_EMIT readyChanged();
    }
    const bool canConnect
        = ClaudeDesktopMCPB::bundledOrRepoPath(m_services.packageLocations()).has_value();
    if (canConnect != m_canConnect) {
        m_canConnect = canConnect;
        Q_EMIT canConnectChanged();
    }
}

// canConnect() is false while connecting, so its signal has to go out too: with a package found it
// turns false at the press and true again at the end.
void ClaudeBridgeSettingsSectionModel::setConnecting(bool connecting)
{
    if (connecting == m_connecting)
        return;
    m_connecting = connecting;
    Q_EMIT connectingChanged();
    Q_EMIT canConnectChanged();
}

void ClaudeBridgeSettingsSectionModel::connectClaudeDesktop()
{
    if (m_connecting)
        return;
    setConnecting(true);
    // The lambda captures nothing because the closure is gone after this statement while the
    // coroutine may still be suspended; its parameter lives in the coroutine's own frame. The
    // QPointer turns null if the model is destroyed during the wait, hence the test before self is
    // used again.
    [](QPointer<ClaudeBridgeSettingsSectionModel> self) -> QCoro::Task<> {
        bool opened = false;
        if (ApplicationLauncher *launcher = self->m_services.launcher)
            opened = co_await ClaudeDesktopMCPB::openInClaudeDesktop(
                self->m_services.packageLocations(), *launcher);
        if (!self)
            co_return;
        self->setConnecting(false);
        // The flag should be the opposite of opened, so equal values mean it is out of date: after
        // a first failure both are false, and it becomes true.
        if (self->m_installFailed == opened) {
            self->m_installFailed = !opened;
            Q_EMIT self->installFailedChanged();
        }
        Q_EMIT self->connectFinished(opened);
    }(this);
}

void ClaudeBridgeSettingsSectionModel::copyExample()
{
    QGuiApplication::clipboard()->setText(ExamplePrompt);
    if (!m_copiedExample) {
        m_copiedExample = true;
        Q_EMIT copiedExampleChanged();
    }
    // Each press sets its own reset, none is cancelled: two presses a second apart show the
    // check mark until two seconds after the first.
    Clock::shared().callLater(CopiedFor, this, [this] {
        // With presses at 0 s and 1 s, the first timer resets the mark at 2 s and the second finds
        // nothing to do at 3 s.
        if (!m_copiedExample)
            return;
        m_copiedExample = false;
        Q_EMIT copiedExampleChanged();
    });
}
