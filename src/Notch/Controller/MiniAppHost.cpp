/*
 * Keeps the mini apps' side of the island: which apps are installed, which one is open, what page
 * state it has, and which package waits for the user's confirmation. State changes go through the
 * private setters at the end, which compare first and emit only on a real change, so the
 * operations can call them freely. Opening, resizing, pinning, proposing and uninstalling hold an
 * IslandNavigation::SizeChange while they alter state. A package goes through staging, then
 * confirmation or cancellation, and the staged copy is discarded as soon as it is no longer
 * pending. The `gateway` methods answer outside requests with results, while the `ravlo` methods
 * act on what a page asks for.
 */
#include "MiniAppHost.h"

#include "IslandNavigation.h"
#include "LLM/LLMProvider.h"
#include "MiniApps/Activities/MiniAppActivityStore.h"
#include "MiniApps/Gateway/MiniAppAuthoringDocs.h"
#include "MiniApps/Gateway/MiniAppGatewayError.h"
#include "MiniApps/MiniAppNotifications.h"
#include "MiniApps/MiniAppOrderStore.h"
#include "MiniApps/MiniAppPinStore.h"
#include "MiniApps/MiniAppWebRuntime.h"
#include "MiniApps/MiniAppWebViewKeeping.h"
#include "MiniApps/Packages/MiniAppDefaultSeed.h"
#include "MiniApps/Packages/MiniAppPermission.h"
#include "MiniApps/Packages/MiniAppStore.h"
#include "MiniApps/Views/MiniAppViewData.h"
#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/Text/UnicodeText.h"
#include "Platform/Time/Clock.h"
#include "Storage/AppPaths.h"

#include <QJsonObject>
#include <QPointer>
#include <QSet>

#include <cmath>

namespace {

// A resize that moves the body by half a point or less is dropped, so a page that keeps reporting
// nearly the same height does not set off a new measuring round each time.
constexpr double resizeThreshold = 0.5;
constexpr double measuredFloor = 40;
// Measured heights must differ by more than one point to be taken: after 300, a report of 301 is
// ignored and 301.5 is stored.
constexpr double measuredThreshold = 1;
// the cap of a page's height: half the screen less the chrome, at least this, on a screen whose
// half is at least `tallHalf`; a fixed cap on smaller screens
constexpr double tallHalf = 320;
constexpr double smallScreenCap = 224;
constexpr double chromeAboveBody = 96;
constexpr double smallestTallCap = 160;

// Shared by the whole process and read only in the constructor, so it has to be set before a host
// is made; later changes leave an existing host as it is.
bool examplesInstalledOnRequest = false;

// The reverse of miniAppActivityActionWord, found by comparing the word of each action, so the
// spelling is kept in one place. The match is exact, case included, and an unknown word gives
// nullopt.
std::optional<MiniAppActivityAction> actionFromWord(const QString &word)
{
    // An action missing from this list can't be invoked by its word, even if
    // miniAppActivityActionWord knows it.
    for (MiniAppActivityAction action :
         {MiniAppActivityAction::TogglePlay, MiniAppActivityAction::Play,
          MiniAppActivityAction::Pause, MiniAppActivityAction::Previous,
          MiniAppActivityAction::Next}) {
        if (miniAppActivityActionWord(action) == word)
            return action;
    }
    return std::nullopt;
}

} // namespace

// Fills the app list before the connections are made; the navigation and the services are held for
// the host's use, while the store is its own. When examples come on request, the list is set
// directly instead of through reloadMiniApps, which would both install them and prune pins.
MiniAppHost::MiniAppHost(IslandNavigation &navigation, const MiniAppHostServices &services,
                         LLMProvider *provider, QObject *parent)
    : QObject(parent)
    , m_navigation(navigation)
    , m_services(services)
    , m_provider(provider)
    , m_store(std::make_unique<MiniAppStore>(AppPaths::miniAppsDirectory()))
{
    if (examplesInstalledOnRequest) {
        // what is installed, with pins kept: a pinned example may be among those still to come
        setMiniApps(m_store->listInstalled());
    } else {
        installExamples();
    }

    // Both the pinned ids and the active app's pinned flag are read from the pin store on demand,
    // so one change there has to announce both.
    connect(&m_services.pins, &MiniAppPinStore::pinnedIdsChanged, this, [this] {
        Q_EMIT pinnedIdsChanged();
        Q_EMIT activeAppPinnedChanged();
    });
    connect(&m_services.activities, &MiniAppActivityStore::homeStripChanged, this,
            &MiniAppHost::homeStripChanged);
    connect(&m_services.runtime, &MiniAppWebRuntime::stateChanged, this,
            &MiniAppHost::runtimeChanged);
}

MiniAppHost::~MiniAppHost()
{
    // Goes straight to the store rather than through setPendingInstall, so no change signal is
    // emitted while the host is being destroyed.
    if (m_pendingInstall)
        m_store->discardStaged(*m_pendingInstall); // nobody will install it now
}

// --- published state

QVariantMap MiniAppHost::activeAppForQml() const
{
    return m_activeMiniApp ? MiniAppViewData::app(*m_activeMiniApp) : QVariantMap();
}

bool MiniAppHost::activeAppPinned() const
{
    return m_activeMiniApp && m_services.pins.isPinned(m_activeMiniApp->id());
}

QVariantMap MiniAppHost::pendingInstallForQml() const
{
    if (!m_pendingInstall)
        return {};
    return MiniAppViewData::pendingInstall(*m_pendingInstall);
}

QStringList MiniAppHost::pinnedIds() const
{
    return m_services.pins.pinnedIds();
}

// Follows the order of the pins, not of the app list, and passes over a pinned id that no listed
// app has. The result can therefore be shorter than pinnedIds().
QList<InstalledMiniApp> MiniAppHost::pinnedHomeMiniApps() const
{
    QList<InstalledMiniApp> pinned;
    for (const QString &id : m_services.pins.pinnedIds()) {
        if (const std::optional<InstalledMiniApp> app = findApp(id))
            pinned.append(*app);
    }
    return pinned;
}

QVariantList MiniAppHost::pinnedHomeAppsForQml() const
{
    return MiniAppViewData::apps(pinnedHomeMiniApps());
}

int MiniAppHost::homeStripActivityCount() const
{
    return int(m_services.activities.homeStripActivities().size());
}

// Empty until the runtime is ready, even if it has started; runtimeChanged tells the readers to
// ask again.
QUrl MiniAppHost::runtimeViewUrl() const
{
    return m_services.runtime.isReady() ? m_services.runtime.viewUrl() : QUrl();
}

bool MiniAppHost::runtimeStarting() const
{
    return m_services.runtime.isStarting();
}

void MiniAppHost::continueRuntimeStart()
{
    m_services.runtime.continueStart();
}

void MiniAppHost::setRuntimeViewPlace(QObject *place)
{
    m_services.runtime.setViewPlace(place);
}

QString MiniAppHost::runtimeError() const
{
    return m_services.runtime.errorText();
}

// Returns a copy, so the result stays valid when a reload replaces m_miniApps. The comparison is
// exact, and the search covers the list as last loaded, not the folder.
std::optional<InstalledMiniApp> MiniAppHost::findApp(const QString &id) const
{
    for (const InstalledMiniApp &app : m_miniApps) {
        if (app.id() == id)
            return app;
    }
    return std::nullopt;
}

// --- operations

void MiniAppHost::setExamplesInstalledOnRequest(bool onRequest)
{
    examplesInstalledOnRequest = onRequest;
}

void MiniAppHost::installExamples()
{
    // The work is done once per host; later calls return here without a reload.
    if (m_examplesInstalled)
        return;
    // Set before the reload below: reloadMiniApps calls back into this method while the flag is
    // false, and the two would otherwise call each other without end.
    m_examplesInstalled = true;
    MiniAppDefaultSeed::ensureInstalled(*m_store);
    reloadMiniApps();
}

void MiniAppHost::reloadMiniApps()
{
    // The first reload becomes the installation of the examples, which calls this method again
    // with the flag set. Pruning thus happens only once the examples have had their turn, and
    // their pins are not dropped for want of an app.
    if (!m_examplesInstalled) {
        installExamples();
        return;
    }
    setMiniApps(m_store->listInstalled());
    QSet<QString> ids;
    for (const InstalledMiniApp &app : std::as_const(m_miniApps))
        ids.insert(app.id());
    // Pins are pruned against the list just read, so this has to come after setMiniApps.
    m_services.pins.prune(ids);
    m_services.activities.removeAll(RetiredActivityAppId);
    MiniAppWebViewKeeping::current().discard(RetiredActivityAppId);
}

void MiniAppHost::openMiniApp(const InstalledMiniApp &app)
{
    // Lives to the end of the function, so the changes to the heights, the active app and the
    // screen all fall within it.
    const IslandNavigation::SizeChange change(m_navigation);
    m_navigation.stopCollapse();
    // Must come before the setters below, which overwrite the heights and button of the page being
    // left. It also comes before the lookup, so reopening the active app finds its latest state.
    rememberActivePage();
    // A parked page comes back as it was: it does not ask again for its height or button.
    PageState page;
    // A remembered state counts only while its page is still parked. Otherwise the page loads anew
    // and PageState's defaults apply, since an old height or lock would not belong to it.
    if (MiniAppWebViewKeeping::current().hasParked(app.id()))
        page = m_pageStates.value(app.id());
    setBodyHeight(page.bodyHeight);
    m_bodyHeightLocked = page.bodyHeightLocked;
    setMeasuredHeight(page.measuredHeight);
    setChromeAction(page.chromeAction);
    setActiveMiniApp(app);
    setMiniAppsStatus(std::nullopt);
    // Opening an app drops a waiting install, and the setter discards its staged copy with it.
    setPendingInstall(std::nullopt);
    // the first app opened brings the web runtime in
    m_services.runtime.request();
    m_navigation.ignoreOutsideFor(openGrace);
    m_navigation.showScreen(IslandState::MiniApp, IslandTransitions::Resize, true);
    if (app.manifest.hasPermission(MiniAppPermission::Notifications))
        askForNotificationsIfUndecided();
}

void MiniAppHost::openMiniApp(const QString &id)
{
    if (const std::optional<InstalledMiniApp> app = findApp(id))
        openMiniApp(*app);
}

// Runs as a detached coroutine that openMiniApp does not wait for. The host and the notifications
// are passed as parameters, not captured: parameters are kept in the coroutine's frame, while the
// captures of this temporary lambda would be gone after the first suspension.
void MiniAppHost::askForNotificationsIfUndecided()
{
    // the notifications outlive the host; the host itself may be gone after the wait
    [](QPointer<MiniAppHost> self, MiniAppNotifications &notifications) -> QCoro::Task<> {
        const NotificationAccessStatus status = co_await notifications.accessStatus();
        // The pointer has to be tested after the wait, as the host may have been destroyed
        // meanwhile. A user who has already allowed or refused is not asked again.
        if (!self || status != NotificationAccessStatus::NotDetermined)
            co_return;
        if (NotificationCenter *center = NotificationCenter::current())
            co_await center->requestAuthorization(); // the answer changes nothing here
    }(this, m_services.notifications);
}

// Looks in the loaded list first, then in the store, and only then falls back to the apps screen
// with a message, so a tap on an activity leads somewhere in each case.
void MiniAppHost::openMiniAppFromActivity(const QString &appId)
{
    if (const std::optional<InstalledMiniApp> app = findApp(appId)) {
        openMiniApp(*app);
        return;
    }
    // not listed (yet): its folder may still hold it
    if (const std::optional<InstalledMiniApp> app = m_store->installedApp(appId)) {
        openMiniApp(*app);
        return;
    }
    // The apps screen clears its status line as it opens; the message goes on after.
    m_navigation.showApps();
    setMiniAppsStatus(AppNotInstalledText);
}

// A pin that the store refuses is reported as the limit being reached. Any other outcome clears
// the status line, an older message included.
void MiniAppHost::toggleMiniAppHomePin(const QString &id)
{
    const IslandNavigation::SizeChange change(m_navigation);
    MiniAppPinStore &pins = m_services.pins;
    std::optional<QString> status;
    if (pins.isPinned(id)) {
        pins.unpin(id);
    } else if (!pins.pin(id)) {
        status = QStringLiteral("Home pin limit (") + QString::number(MiniAppPinStore::Limit)
            + QLatin1Char(')');
    }
    setMiniAppsStatus(status);
}

// Clears what is kept under the id before the list is reloaded: the parked page, activities, pin,
// place in the order and page state. The id is trimmed first, and a blank one does nothing.
void MiniAppHost::uninstallMiniApp(const QString &rawId)
{
    const QString id = UnicodeText::trimmed(rawId);
    if (id.isEmpty())
        return;
    const IslandNavigation::SizeChange change(m_navigation);
    MiniAppWebViewKeeping::current().discard(id);
    m_services.activities.removeAll(id);
    m_services.pins.unpin(id);
    MiniAppOrderStore::remove(id);
    // The counterpart is clearDismissed in confirmPendingMiniAppInstall, which takes the mark away
    // when the user installs the app again.
    MiniAppDefaultSeed::markDismissed(id);
    m_store->uninstall(id); // a folder that will not go is not reported
    m_pageStates.remove(id);
    if (m_activeMiniApp && m_activeMiniApp->id() == id) {
        // Cleared directly and not through leaveApp, which would first store the page state that
        // was just removed.
        setActiveMiniApp(std::nullopt);
        setChromeAction(std::nullopt);
    }
    reloadMiniApps();
    if (m_navigation.state() == IslandState::MiniApp)
        m_navigation.showApps();
}

void MiniAppHost::saveOrder(const QStringList &ids)
{
    // Saved before the reload, so that the list is read with the new order already stored.
    MiniAppOrderStore::save(ids);
    reloadMiniApps();
}

// Returns nullopt on success and the reason otherwise. Success replaces an earlier pending
// install, whose staged copy the setter discards; the screen is left to the caller.
std::optional<MiniAppError> MiniAppHost::beginPendingInstall(const QString &packagePath,
                                                             bool isDemo)
{
    // The package is copied now: Install installs what the prompt shows, whatever becomes of
    // the proposed folder meanwhile.
    MiniAppError error = MiniAppError::platform(QString());
    std::optional<PendingMiniAppInstall> pending = m_store->stage(packagePath, &error);
    if (!pending) {
        setMiniAppsStatus(error.description()); // an earlier pending install stays
        return error;
    }
    pending->isDemo = isDemo;
    const IslandNavigation::SizeChange change(m_navigation);
    setPendingInstall(pending);
    setMiniAppsStatus(std::nullopt);
    return std::nullopt;
}

// --- the desktop-assistant gateway

QJsonArray MiniAppHost::gatewayListApps()
{
    // This makes listing more than a read: it can install the examples, prune pins and emit change
    // signals.
    reloadMiniApps(); // the answer is what the folder holds now
    QJsonArray apps;
    for (const InstalledMiniApp &app : std::as_const(m_miniApps))
        apps.append(app.manifest.listingJson());
    return apps;
}

MiniAppGatewayRouting::Result MiniAppHost::gatewayProposeInstall(const QString &packagePath)
{
    // A refused path returns before anything is touched, so the island shows no trace of it,
    // unlike a package that fails in staging.
    if (const auto refused = MiniAppGatewayError::checkPackagePath(packagePath))
        return Result::failed(refused->description());

    // Nothing is installed here: the user sees the prompt, or why the package cannot be.
    std::optional<MiniAppError> invalid;
    {
        // The block ends the SizeChange before the reply is put together. Within it the package is
        // staged first, so the apps screen opens with the prompt already set.
        const IslandNavigation::SizeChange change(m_navigation);
        invalid = beginPendingInstall(packagePath, false);
        if (m_navigation.state() != IslandState::Apps)
            m_navigation.showApps();
    }
    if (invalid) {
        // The apps screen clears its status line as it opens; the reason goes on after.
        setMiniAppsStatus(invalid->description());
        return Result::failed(invalid->description());
    }

    QJsonObject reply {{QStringLiteral("status"), QStringLiteral("awaiting_confirmation")},
                       {QStringLiteral("message"), ProposalMessage}};
    if (!m_pendingInstall)
        return Result::ok(reply);
    reply.insert(QStringLiteral("id"), m_pendingInstall->manifest.trimmedId());
    reply.insert(QStringLiteral("name"), m_pendingInstall->manifest.name);
    // The sender hears what the user is told: which installed app the package would replace.
    if (const std::optional<MiniAppReplacement> replacement = m_pendingInstall->replacement()) {
        const QString sentence = replacement->sentence(MiniAppReplacement::PackageText::Plain);
        reply.insert(QStringLiteral("replaces"), replacement->installed().listingJson());
        reply.insert(QStringLiteral("message"), sentence + QLatin1Char(' ') + ProposalMessage);
    }
    return Result::ok(reply);
}

MiniAppGatewayRouting::Result MiniAppHost::gatewayOpenApp(const QString &id)
{
    // Reloaded so that an app added to the folder since the last load can be opened, and one
    // removed from it is reported as not found.
    reloadMiniApps();
    const std::optional<InstalledMiniApp> app = findApp(id);
    if (!app)
        return Result::failed(MiniAppGatewayError::appNotFound(id).description());
    openMiniApp(*app);
    return Result::ok({{QStringLiteral("status"), QStringLiteral("opened")},
                       {QStringLiteral("id"), app->id()},
                       {QStringLiteral("name"), app->manifest.name}});
}

QString MiniAppHost::gatewaySpecMarkdown()
{
    return MiniAppAuthoringDocs::markdown();
}

// Installs the staged copy, drops what was remembered of an app with the same id, then reloads and
// opens the new one. A failure ends the pending install too, so the package has to be proposed
// again.
void MiniAppHost::confirmPendingMiniAppInstall()
{
    if (!m_pendingInstall)
        return;
    const IslandNavigation::SizeChange change(m_navigation);
    MiniAppError error = MiniAppError::platform(QString());
    const std::optional<InstalledMiniApp> installed = m_store->install(*m_pendingInstall, &error);
    if (!installed) {
        setPendingInstall(std::nullopt);
        setMiniAppsStatus(error.description());
        return;
    }
    // A page of the app it replaced, parked, would come back with the old code and
    // permissions: it goes, as on Delete, and the new one starts afresh.
    MiniAppWebViewKeeping::current().discard(installed->id());
    m_pageStates.remove(installed->id());
    MiniAppDefaultSeed::clearDismissed(installed->id());
    // Only after the install, because the setter discards the staged copy that the install works
    // from.
    setPendingInstall(std::nullopt);
    reloadMiniApps();
    setMiniAppsStatus(std::nullopt);
    // The entry from the fresh list is preferred; the store's own result serves if the reload did
    // not list the app.
    openMiniApp(findApp(installed->id()).value_or(*installed));
}

void MiniAppHost::cancelPendingMiniAppInstall()
{
    setPendingInstall(std::nullopt);
}

void MiniAppHost::invokeChromeAction()
{
    if (m_activeMiniApp)
        MiniAppWebViewKeeping::current().invokeChromeAction(m_activeMiniApp->id());
}

void MiniAppHost::invokeActivityAction(const QString &appId, const QString &activityId,
                                       const QString &action)
{
    if (const std::optional<MiniAppActivityAction> a = actionFromWord(action))
        MiniAppWebViewKeeping::current().invokeActivityAction(appId, activityId, *a);
}

// Stores the state under the active app's id, replacing an older one, and does nothing when no app
// is open. The values are in the order of PageState's fields: body height, lock, measured height,
// button.
void MiniAppHost::rememberActivePage()
{
    if (m_activeMiniApp)
        m_pageStates.insert(m_activeMiniApp->id(),
                            {m_bodyHeight, m_bodyHeightLocked, m_measuredHeight, m_chromeAction});
}

// The state is remembered first, since it needs the active app to know its id. The heights stay as
// they are; openMiniApp sets them for the next page.
void MiniAppHost::leaveApp()
{
    rememberActivePage();
    setActiveMiniApp(std::nullopt);
    setChromeAction(std::nullopt);
    setMiniAppsStatus(std::nullopt);
}

void MiniAppHost::updateMiniAppMeasuredHeight(double height)
{
    // Tiny heights are ignored, so the zero set by ravloResize lasts until a real measurement
    // arrives: from 0, a report of 40 is dropped and one of 41 is taken.
    if (height <= measuredFloor || std::abs(height - m_measuredHeight) <= measuredThreshold)
        return;
    setMeasuredHeight(height);
}

// --- RavloHandling

void MiniAppHost::ravloClose()
{
    m_navigation.showApps();
}

// A screen 1080 high has a half of 540 and a cap of 444; one 600 high has a half of 300 and gets
// the fixed 224. At 640 the half is exactly 320 and 320 - 96 is also 224, so the cap does not jump
// where the two rules meet.
double MiniAppHost::bodyHeightCap(double screenHeight)
{
    const double half = screenHeight / 2;
    return half >= tallHalf ? std::max(half - chromeAboveBody, smallestTallCap) : smallScreenCap;
}

void MiniAppHost::ravloResize(double height, bool lock)
{
    // Infinity and NaN are turned away before the lock is touched, so a bad request can't fix the
    // height.
    if (!std::isfinite(height))
        return;
    // Once a request has locked the height, only further locking requests can change it. The lock
    // belongs to the page and is stored with its state.
    if (m_bodyHeightLocked && !lock)
        return;
    // Taken before the threshold test below, so a request for the present height still locks it.
    if (lock)
        m_bodyHeightLocked = true;
    const double requested = std::max(height, minimumBodyHeight);
    // The cap is applied after the minimum and so wins if the two conflict. On a screen 1080 high,
    // a request for 900 becomes 444.
    const double next = std::min(bodyHeightCap(m_navigation.screenHeight()), requested);
    if (std::abs(next - m_bodyHeight) <= resizeThreshold)
        return;
    // measured again at the new height
    const IslandNavigation::SizeChange change(m_navigation);
    setBodyHeight(next);
    // The old measurement belonged to the old body height. IslandSizing uses the body height for
    // an open app while the measured one is 48 or less, so zero brings that estimate back.
    setMeasuredHeight(0);
}

// An absent or empty title removes the button. A title of spaces is not empty and is kept.
void MiniAppHost::ravloSetChromeAction(const std::optional<QString> &title, bool interactive)
{
    if (!title || title->isEmpty())
        setChromeAction(std::nullopt);
    else
        setChromeAction(MiniAppChromeAction {*title, interactive});
}

// The prompt is taken by value because a coroutine's reference parameter could dangle once it is
// suspended. A blank prompt gives an empty result without an error and never reaches the provider.
QCoro::Task<RavloHandling::AskResult> MiniAppHost::ravloAskLLM(QString prompt)
{
    const QString trimmed = UnicodeText::trimmed(prompt);
    if (trimmed.isEmpty())
        co_return AskResult {};
    LLMProvider *provider = m_provider; // outlives the host; `this` is not touched after waiting
    if (!provider)
        co_return AskResult {QString(), QStringLiteral("No model client is set up.")};
    ChatRequest request;
    request.messages = {ChatMessage::user(trimmed)};
    request.allowWebSearch = true;
    const ChatReply reply = co_await LLMProvider::collect(provider->stream(std::move(request)));
    // Text that arrived before the error is dropped: the page gets either a reply or an error, not
    // both.
    if (reply.error)
        co_return AskResult {QString(), reply.error->description()};
    co_return AskResult {reply.text, std::nullopt};
}

// Turns the page's loose values into an activity. A blank id or title drops the whole call, while
// an unusable end time or artwork address only leaves that field unset and the activity is still
// stored.
void MiniAppHost::ravloSetActivity(const QString &appId, const QString &activityId,
                                   const QString &title, const std::optional<QString> &detail,
                                   std::optional<double> endsAtMs,
                                   const std::optional<QString> &icon,
                                   const std::optional<QString> &artworkURL,
                                   MiniAppActivity::Kind kind, bool isPlaying)
{
    MiniAppActivity activity;
    activity.activityId = UnicodeText::trimmed(activityId);
    activity.title = UnicodeText::trimmed(title);
    if (activity.activityId.isEmpty() || activity.title.isEmpty())
        return;
    activity.appId = appId;
    activity.detail = detail;
    activity.icon = icon;
    activity.kind = kind;
    activity.isPlaying = isPlaying;
    // a date QDateTime can hold: up to about 292 million years either side of 1970
    if (endsAtMs && std::isfinite(*endsAtMs) && *endsAtMs > 0 && *endsAtMs < 9.2e15)
        activity.endsAt = QDateTime::fromMSecsSinceEpoch(qint64(*endsAtMs), Qt::UTC);
    if (artworkURL) {
        // Strict parsing makes a malformed address invalid instead of having Qt correct it. The
        // scheme is then checked, so `file:` or `data:` artwork is left out.
        const QUrl url(UnicodeText::trimmed(*artworkURL), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            activity.artworkURL = url;
    }
    m_services.activities.upsert(activity);
}

void MiniAppHost::ravloClearActivity(const QString &appId, const QString &activityId)
{
    m_services.activities.remove(appId, activityId);
}

void MiniAppHost::ravloOpenExternalURL(const QUrl &url)
{
    // Tested before the collapse, so an address of another kind leaves the island open.
    if (!UrlOpener::isWebUrl(url))
        return;
    m_navigation.collapse();
    // on the next turn, once the collapse has taken effect
    Clock::shared().callLater(std::chrono::milliseconds(0), this,
                              [this, url] { m_services.urls.open(url); });
}

// --- setters

void MiniAppHost::setMiniApps(const QList<InstalledMiniApp> &apps)
{
    // An unchanged list stops here, so the frequent reloads do not make the views rebuild.
    if (apps == m_miniApps)
        return;
    m_miniApps = apps;
    // Rebuilt before the signals, so that a listener reading the QML list already gets the new
    // apps.
    m_miniAppsForQml = MiniAppViewData::apps(apps);
    Q_EMIT miniAppsChanged();
    Q_EMIT pinnedIdsChanged(); // the pinned strip lists installed apps only
}

void MiniAppHost::setActiveMiniApp(const std::optional<InstalledMiniApp> &app)
{
    if (app == m_activeMiniApp)
        return;
    m_activeMiniApp = app;
    Q_EMIT activeMiniAppChanged();
    // The pinned flag is derived from the active app, so it may change with it though no pin did.
    Q_EMIT activeAppPinnedChanged();
}

void MiniAppHost::setMiniAppsStatus(const std::optional<QString> &status)
{
    if (status == m_miniAppsStatus)
        return;
    m_miniAppsStatus = status;
    Q_EMIT miniAppsStatusChanged();
}

void MiniAppHost::setPendingInstall(const std::optional<PendingMiniAppInstall> &pending)
{
    if (pending == m_pendingInstall)
        return;
    // Runs while m_pendingInstall still names the old package. The same staged path in the new
    // value means the copy is still in use, so it is kept.
    if (m_pendingInstall && (!pending || pending->stagedPath != m_pendingInstall->stagedPath))
        m_store->discardStaged(*m_pendingInstall);
    m_pendingInstall = pending;
    Q_EMIT pendingMiniAppInstallChanged();
}

void MiniAppHost::setBodyHeight(double height)
{
    // An exact comparison: the tolerance is in ravloResize, so openMiniApp restores a remembered
    // height to the last fraction.
    if (height == m_bodyHeight)
        return;
    m_bodyHeight = height;
    Q_EMIT miniAppBodyHeightChanged();
}

void MiniAppHost::setMeasuredHeight(double height)
{
    if (height == m_measuredHeight)
        return;
    m_measuredHeight = height;
    Q_EMIT miniAppMeasuredHeightChanged();
}

void MiniAppHost::setChromeAction(const std::optional<MiniAppChromeAction> &action)
{
    if (action == m_chromeAction)
        return;
    m_chromeAction = action;
    Q_EMIT miniAppChromeActionChanged();
}
