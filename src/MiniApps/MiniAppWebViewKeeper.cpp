/*
 * Tracks the page on screen in m_live and the hidden ones in m_parked, longest parked first.
 * setLive() and park() move an app between the two, takeParked() hands a page back and forgets it,
 * and trimKeeping() ends pages beyond the limit. Each entry keeps a page and a bridge beside their
 * QObjects, which are checked before use because either may be destroyed elsewhere. Actions for an
 * app are sent through the entry found for it.
 */
#include "MiniAppWebViewKeeper.h"

#include "MiniApps/Bridge/RavloBridge.h"
#include "MiniApps/Bridge/RavloPage.h"

#include <QCoreApplication>

// Each element has its own try, so one that throws does not keep the rest from being paused.
const QString MiniAppWebViewKeeper::PauseMediaScript = QStringLiteral(
    "(function(){\n  try {\n    document.querySelectorAll('audio,video').forEach(function(el){\n"
    "      try { el.pause(); } catch (e) {}\n    });\n  } catch (e) {}\n})();");

const QString MiniAppWebViewKeeper::ChromeActionScript
    = QStringLiteral("window.__ravloChromeAction && window.__ravloChromeAction();");

RavloBridge *MiniAppWebViewKeeper::Entry::liveBridge() const
{
    return bridgeObject ? qobject_cast<RavloBridge *>(bridgeObject.data()) : nullptr;
}

MiniAppWebViewKeeper::MiniAppWebViewKeeper(MediaCheck hasMediaActivity, QObject *parent)
    : QObject(parent)
    , m_hasMediaActivity(std::move(hasMediaActivity))
{
}

MiniAppWebViewKeeper::~MiniAppWebViewKeeper()
{
    // At process exit, after the application object is gone, the engine has torn its views
    // down already: there is nothing left to stop, and touching them would crash.
    if (!QCoreApplication::instance())
        return;
    for (const Entry &entry : std::as_const(m_parked))
        end(entry);
}

MiniAppWebViewKeeper::Entry MiniAppWebViewKeeper::entryOf(const QString &appId,
                                                          const Session &session)
{
    Entry entry;
    entry.appId = appId;
    entry.page = session.page;
    entry.pageObject = session.page ? session.page->pageObject() : nullptr;
    entry.bridge = session.bridge;
    entry.bridgeObject = session.bridge ? session.bridge->channelObject() : nullptr;
    return entry;
}

// The bridge is detached before the page stops. deleteLater() leaves the deletion to the event
// loop, so code still running in the page's object can return first.
void MiniAppWebViewKeeper::end(const Entry &entry)
{
    if (entry.bridgeObject)
        entry.bridge->detach();
    if (RavloPage *page = entry.livePage()) {
        page->stop();
        entry.pageObject->deleteLater();
    }
}

QStringList MiniAppWebViewKeeper::parkedAppIds() const
{
    QStringList ids;
    for (const Entry &entry : m_parked)
        ids.append(entry.appId);
    return ids;
}

qsizetype MiniAppWebViewKeeper::indexOf(const QString &appId) const
{
    for (qsizetype i = 0; i < m_parked.size(); ++i) {
        if (m_parked.at(i).appId == appId)
            return i;
    }
    return -1;
}

bool MiniAppWebViewKeeper::hasParked(const QString &appId) const
{
    return indexOf(appId) >= 0;
}

void MiniAppWebViewKeeper::discard(const QString &appId)
{
    // The app on screen is being deleted: its page ends now and is not parked when the screen
    // goes (an ended page is never parked again).
    m_discarded.insert(appId);
    // Emptied before end() runs, so nothing called from there finds the ending page as the live
    // one.
    if (m_live.appId == appId)
        end(std::exchange(m_live, {}));
    const qsizetype index = indexOf(appId);
    if (index < 0)
        return;
    end(m_parked.takeAt(index));
}

void MiniAppWebViewKeeper::discardAll()
{
    // The list is emptied first, so a call that comes back here while pages end finds none parked.
    const QList<Entry> parked = std::exchange(m_parked, {});
    for (const Entry &entry : parked) {
        end(entry);
        // Deleted at once, without waiting for the deleteLater() of end(): the engine shuts down
        // right after this, and the event loop may not turn again. A page that is already gone
        // gives null, which delete ignores.
        delete entry.pageObject.data();
    }
    m_live = {};
}

std::optional<MiniAppWebViewParking::Session> MiniAppWebViewKeeper::takeParked(const QString &appId)
{
    const qsizetype index = indexOf(appId);
    if (index < 0)
        return std::nullopt;
    // Taken out before the check, so an entry whose page has gone is also dropped from the list.
    const Entry entry = m_parked.takeAt(index);
    if (!entry.livePage())
        return std::nullopt; // the page went away while parked (the engine shut down)
    return Session {entry.page, entry.bridgeObject ? entry.bridge : nullptr};
}

void MiniAppWebViewKeeper::park(const QString &appId, Session session)
{
    if (m_live.appId == appId)
        m_live = {};
    Entry entry = entryOf(appId, session);
    if (entry.bridgeObject)
        entry.bridge->setOnScreen(false);
    // The mark stays until setLive() shows the app again, so a screen that closes late cannot
    // bring a deleted app's page back.
    if (m_discarded.contains(appId)) {
        end(entry);
        return;
    }
    const qsizetype index = indexOf(appId);
    if (index >= 0) {
        const Entry older = m_parked.takeAt(index);
        // Parking the same page twice must not end it; a different older page of the app is ended,
        // which leaves one entry per app.
        if (older.pageObject != entry.pageObject)
            end(older);
    }
    // The keeper becomes the parent, so the page is not deleted along with the parent it had on
    // screen.
    if (entry.pageObject)
        entry.pageObject->setParent(this);
    // Added at the end, which keeps the list in parking order; trimKeeping() relies on that to
    // find the oldest.
    m_parked.append(entry);
    trimKeeping(appId);
}

// Ends the longest parked app without a media activity, or the longest parked one if all have
// media. With A, B and C parked, C just now, and room for two: if A plays media, B goes; if A and
// B both do, A goes.
void MiniAppWebViewKeeper::trimKeeping(const QString &appId)
{
    while (m_parked.size() > MaxParked) {
        qsizetype victim = -1;
        qsizetype oldestOther = -1;
        for (qsizetype i = 0; i < m_parked.size(); ++i) {
            const QString &id = m_parked.at(i).appId;
            if (id == appId)
                continue;
            if (oldestOther < 0)
                oldestOther = i;
            // Without a check function no app counts as playing, so the oldest other one goes.
            if (!m_hasMediaActivity || !m_hasMediaActivity(id)) {
                victim = i;
                break;
            }
        }
        if (victim < 0)
            victim = oldestOther;
        // The app just parked is no candidate, so the loop has to stop when no other is left.
        if (victim < 0)
            return;
        end(m_parked.takeAt(victim));
    }
}

void MiniAppWebViewKeeper::setLive(const QString &appId, Session session)
{
    Entry entry = entryOf(appId, session);
    m_discarded.remove(appId); // installed and opened again
    // Skipped when the same bridge is made live again, so it is not told that it left the screen.
    if (m_live.bridgeObject && m_live.bridgeObject != entry.bridgeObject)
        m_live.bridge->setOnScreen(false);
    m_live = entry;
    if (m_live.bridgeObject)
        m_live.bridge->setOnScreen(true);
}

void MiniAppWebViewKeeper::clearLive(const QString &appId)
{
    // A late call for an app that has already been replaced on screen leaves the newer one alone.
    if (m_live.appId != appId)
        return;
    if (m_live.bridgeObject)
        m_live.bridge->setOnScreen(false);
    m_live = {};
}

RavloBridge *MiniAppWebViewKeeper::mediaBridge(const QString &appId) const
{
    // The page on screen comes before a parked one; if its bridge is gone, the parked entry is
    // tried.
    if (m_live.appId == appId && m_live.liveBridge())
        return m_live.liveBridge();
    const qsizetype index = indexOf(appId);
    if (index >= 0 && m_parked.at(index).liveBridge())
        return m_parked.at(index).liveBridge();
    return m_live.liveBridge();
}

void MiniAppWebViewKeeper::invokeActivityAction(const QString &appId, const QString &activityId,
                                                MiniAppActivityAction action)
{
    if (RavloBridge *bridge = mediaBridge(appId))
        bridge->invokeActivityAction(activityId, action);
}

void MiniAppWebViewKeeper::pauseMediaPlayback(const QString &appId, const QString &activityId)
{
    RavloBridge *bridge = mediaBridge(appId);
    if (!bridge)
        return;
    // The page may be gone while its bridge lives: the script is then skipped, but the activity
    // still gets its pause.
    if (RavloPage *page = bridge->page())
        page->runScript(PauseMediaScript);
    bridge->invokeActivityAction(activityId, MiniAppActivityAction::Pause);
}

void MiniAppWebViewKeeper::invokeChromeAction(const QString &appId)
{
    RavloPage *page = nullptr;
    // A live entry for the app settles the choice: the parked list is not searched, even if the
    // live page is gone.
    if (m_live.appId == appId) {
        page = m_live.livePage();
    } else if (const qsizetype index = indexOf(appId); index >= 0) {
        page = m_parked.at(index).livePage();
    }
    if (page)
        page->runScript(ChromeActionScript);
}
