#pragma once

#include "MiniApps/MiniAppWebViewKeeping.h"
#include "MiniApps/MiniAppWebViewParking.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>

class RavloBridge;

// Keeps the pages of apps that left the screen running (parked), so that a media app goes on
// playing and a reopened app comes back as it was left, and sends the island's chrome button
// and media controls to the right page. At most MaxParked pages stay parked: parking one more
// ends the oldest of the others that has no media activity (the oldest of the others when all
// have one); the app just parked always stays. Ending a parked page detaches its bridge, stops
// its loading and releases it. Main thread.
class MiniAppWebViewKeeper : public QObject,
                             public MiniAppWebViewKeeping,
                             public MiniAppWebViewParking
{
    Q_OBJECT

public:
    static constexpr int MaxParked = 4;
    // Whether an app has a media activity, playing or not (its page is ended last).
    using MediaCheck = std::function<bool(const QString &appId)>;

    explicit MiniAppWebViewKeeper(MediaCheck hasMediaActivity, QObject *parent = nullptr);
    ~MiniAppWebViewKeeper() override;

    // The parked apps, oldest first.
    QStringList parkedAppIds() const;
    // Ends every parked page at once (the program quits).
    void discardAll();

    bool hasParked(const QString &appId) const override;
    void discard(const QString &appId) override;
    void invokeActivityAction(const QString &appId, const QString &activityId,
                              MiniAppActivityAction action) override;
    void pauseMediaPlayback(const QString &appId, const QString &activityId) override;
    void invokeChromeAction(const QString &appId) override;

    std::optional<Session> takeParked(const QString &appId) override;
    void park(const QString &appId, Session session) override;
    void setLive(const QString &appId, Session session) override;
    void clearLive(const QString &appId) override;

    static const QString PauseMediaScript;
    static const QString ChromeActionScript;

private:
    struct Entry
    {
        QString appId;
        QPointer<QObject> pageObject;
        RavloPage *page = nullptr;
        QPointer<QObject> bridgeObject;
        RavloChannel *bridge = nullptr;

        RavloPage *livePage() const { return pageObject ? page : nullptr; }
        RavloBridge *liveBridge() const;
    };

    static Entry entryOf(const QString &appId, const Session &session);
    static void end(const Entry &entry);
    qsizetype indexOf(const QString &appId) const;
    void trimKeeping(const QString &appId);
    // The bridge a media action of the app goes to: the app's on screen, else its parked one,
    // else the one on screen whatever its app.
    RavloBridge *mediaBridge(const QString &appId) const;

    MediaCheck m_hasMediaActivity;
    QList<Entry> m_parked; // oldest first
    Entry m_live;
    // Apps discarded (deleted) since their page was last on screen: a page of theirs that
    // leaves a screen afterwards (one still fading out) is ended, not parked.
    QSet<QString> m_discarded;
};
