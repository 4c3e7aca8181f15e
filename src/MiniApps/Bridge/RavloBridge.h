#pragma once

#include "MiniApps/Activities/MiniAppActivity.h"
#include "MiniApps/Bridge/RavloChannel.h"
#include "MiniApps/Bridge/RavloHttpProxy.h"
#include "MiniApps/Bridge/RavloResult.h"
#include "MiniApps/MiniAppStorage.h"
#include "MiniApps/Packages/MiniAppPermission.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <optional>

class RavloHandling;
class RavloPage;

// The program's side of one mini-app page's bridge: carries out what the page posts through
// window.Ravlo (storage, clipboard, notifications, HTTP, a model answer, the island's height and
// chrome button, live activities) within the permissions of the app's manifest, and answers
// every request that carries an id through window.__ravloReply. It also calls the page when the
// user works an activity's media controls. Main thread; each message is carried out on its own,
// so slow requests (HTTP, the model) do not hold up others, and their answers go out as they
// finish.
class RavloBridge : public QObject, public RavloChannel
{
    Q_OBJECT

public:
    // Requests of one page waiting for an answer at once; more are refused until some finish,
    // so a page that floods the bridge cannot pile up work without end.
    static constexpr int MaxRequestsInFlight = 64;
    // What a page asks for when "resize" carries no usable height.
    static constexpr double DefaultResizeHeight = 132;
    // The longest "askLLM" prompt, in UTF-16 code units: a question, not a document dump that
    // costs the user's API quota.
    static constexpr qsizetype MaxPromptCharacters = 100'000;

    RavloBridge(const QString &appId, const QList<MiniAppPermission> &permissions,
                RavloHandling *host, QObject *parent = nullptr);
    ~RavloBridge() override;

    const QString &appId() const { return m_appId; }
    MiniAppStorage &storage() { return m_storage; }
    RavloHttpProxy &httpProxy() { return m_http; }
    RavloHandling *host() const;
    RavloPage *page() const;

    void attach(RavloPage *page) override;
    void detach() override;
    void setHost(QObject *host) override;
    void setHandling(RavloHandling *host);
    void setOnScreen(bool onScreen) override;
    bool isOnScreen() const { return m_onScreen; }
    void receive(const QJsonValue &message) override;
    QObject *channelObject() override { return this; }

    // Carries out one message (the permission first, then the fields in order).
    QCoro::Task<RavloResult> handle(QString type, QJsonObject body);

    // Calls the page's window.__ravloActivityAction(action, activityId), when it has one.
    void invokeActivityAction(const QString &activityId, MiniAppActivityAction action);

    // A JSON number, or a text that reads as one; anything else gives none.
    static std::optional<double> doubleValue(const QJsonValue &value);
    // The scripts the page is sent.
    static QString replyScript(const QString &id, const RavloResult &result);
    static QString activityActionScript(const QString &activityId, MiniAppActivityAction action);

private:
    QCoro::Task<> run(QString type, QJsonObject body, std::optional<QString> requestId);
    void runScript(const QString &script);
    std::optional<RavloError> missingPermission(MiniAppPermission permission) const;

    QCoro::Task<RavloResult> notify(QJsonObject body);
    QCoro::Task<RavloResult> askLLM(QJsonObject body);
    RavloResult setActivity(const QJsonObject &body);
    void resize(double height, bool lock);
    void setChromeAction(const std::optional<QString> &title, bool interactive);

    QString m_appId;
    QSet<MiniAppPermission> m_permissions;
    QPointer<QObject> m_hostObject;
    RavloHandling *m_host = nullptr;
    QPointer<QObject> m_pageObject;
    RavloPage *m_page = nullptr;
    MiniAppStorage m_storage;
    RavloHttpProxy m_http;
    int m_inFlight = 0;

    // What the page asked of the island while it was parked, for when it is shown again.
    struct HeldResize
    {
        double height = 0;
        bool lock = false;
    };
    struct HeldChromeAction
    {
        std::optional<QString> title;
        bool interactive = false;
    };
    bool m_onScreen = true;
    std::optional<HeldResize> m_heldResize;
    std::optional<HeldChromeAction> m_heldChromeAction;
};
