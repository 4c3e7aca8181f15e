/*
 * Records both directions of a bridge conversation for tests. The page keeps each script it is
 * given and picks the JSON replies out of that list when asked; the host stores the arguments of
 * each call in public lists and answers prompts from a preset result. Both hand out themselves as
 * the QObject behind their interface. Each has a signal to wait on: scriptRun follows a recorded
 * script, and released lets held answers go.
 */
#pragma once

// Stand-ins for the two sides a mini-app bridge talks to: a page that records the scripts it is
// sent (and reads back the replies among them), and an island that records what pages ask of it.

#include "MiniApps/Activities/MiniAppActivityStore.h"
#include "MiniApps/Bridge/RavloPage.h"
#include "MiniApps/RavloHandling.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QTest>

class FakeRavloPage : public QObject, public RavloPage
{
    Q_OBJECT

public:
    QStringList scripts;
    int stops = 0;

    void runScript(const QString &script) override
    {
        scripts.append(script);
        // Emitted after the append, so a slot that reacts to it already finds the script in the
        // list.
        Q_EMIT scriptRun();
    }
    void stop() override { ++stops; }
    QObject *pageObject() override { return this; }

    // The replies sent so far ({"id", "ok", "value"}), in order.
    QList<QJsonObject> replies() const
    {
        static const QString prefix = QStringLiteral("window.__ravloReply(");
        QList<QJsonObject> out;
        for (const QString &script : scripts) {
            // For `window.__ravloReply({"id":"1"})` the prefix and the last bracket are cut off,
            // which leaves `{"id":"1"}`. Other scripts are skipped, but a reply whose argument is
            // not a JSON object still takes its place as an empty object.
            if (script.startsWith(prefix) && script.endsWith(QLatin1Char(')')))
                out.append(
                    QJsonDocument::fromJson(
                        script.mid(prefix.size(), script.size() - prefix.size() - 1).toUtf8())
                        .object());
        }
        return out;
    }
    // Waits for the reply to `id`, among the replies from the `from`th on.
    QJsonObject replyTo(const QString &id, int timeoutMs = 5000, qsizetype from = 0)
    {
        // Stays an empty object if the time runs out, which is how a caller sees that no reply
        // came.
        QJsonObject found;
        (void)QTest::qWaitFor(
            [&] {
                // Parsed afresh on each poll, because replies arrive while qWaitFor runs the event
                // loop. `from` counts replies, not scripts: a test that reuses an id passes the
                // earlier replies().size() to skip the old answer.
                for (const QJsonObject &reply : replies().mid(from)) {
                    if (reply.value(QLatin1String("id")).toString() == id) {
                        found = reply;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }

Q_SIGNALS:
    void scriptRun();
};

class FakeRavloHost : public QObject, public RavloHandling
{
    Q_OBJECT
    Q_INTERFACES(RavloHandling)

public:
    // One ravloSetActivity call as received, before any trimming. It is filled by position, so the
    // members must stay in the order of that method's parameters.
    struct Activity
    {
        QString appId, activityId, title;
        std::optional<QString> detail;
        std::optional<double> endsAtMs;
        std::optional<QString> icon, artworkURL;
        MiniAppActivity::Kind kind = MiniAppActivity::Kind::Session;
        bool isPlaying = false;
    };

    int closes = 0;
    QList<std::pair<double, bool>> resizes;
    QList<std::pair<std::optional<QString>, bool>> chromeActions;
    QStringList prompts;
    AskResult answer {QStringLiteral("answer"), std::nullopt};
    bool holdAnswers = false; // askLLM waits for release()
    QList<Activity> activities;
    // Where the activities also go, as the island puts them, when set.
    MiniAppActivityStore *store = nullptr;
    QList<std::pair<QString, QString>> clearedActivities;
    QList<QUrl> openedURLs;

    void release() { Q_EMIT released(); }

    void ravloClose() override { ++closes; }
    void ravloResize(double height, bool lock) override { resizes.append({height, lock}); }
    void ravloSetChromeAction(const std::optional<QString> &title, bool interactive) override
    {
        chromeActions.append({title, interactive});
    }
    QCoro::Task<AskResult> ravloAskLLM(QString prompt) override
    {
        prompts.append(prompt);
        // The prompt is recorded before the wait, so a test can see the question while its answer
        // is held. A release() wakes only the calls already waiting; one made earlier is not
        // remembered.
        if (holdAnswers)
            co_await qCoro(this, &FakeRavloHost::released);
        // Read after the wait, so a test can still change the answer while it is held. The copy
        // leaves `answer` in place for the next prompt.
        AskResult result = answer; // returned by move
        co_return result;
    }
    void ravloSetActivity(const QString &appId, const QString &activityId, const QString &title,
                          const std::optional<QString> &detail, std::optional<double> endsAtMs,
                          const std::optional<QString> &icon,
                          const std::optional<QString> &artworkURL, MiniAppActivity::Kind kind,
                          bool isPlaying) override
    {
        activities.append(
            {appId, activityId, title, detail, endsAtMs, icon, artworkURL, kind, isPlaying});
        // The store gets only the ids and the title, with the activity id and title trimmed; the
        // list above keeps the raw strings and all the other values.
        if (store) {
            MiniAppActivity activity;
            activity.appId = appId;
            activity.activityId = activityId.trimmed();
            activity.title = title.trimmed();
            store->upsert(activity);
        }
    }
    void ravloClearActivity(const QString &appId, const QString &activityId) override
    {
        // Only recorded: an activity put into `store` earlier stays there.
        clearedActivities.append({appId, activityId});
    }
    void ravloOpenExternalURL(const QUrl &url) override { openedURLs.append(url); }
    QObject *object() override { return this; }

Q_SIGNALS:
    void released();
};
