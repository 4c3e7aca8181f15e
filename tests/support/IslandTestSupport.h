#pragma once

// What the island's tests share: the notched reference screen, a view-model that can be put in
// the states the ask pipeline and voice input reach, a fixed API key for the scripted model
// server, and stored files (user defaults, answer history) kept in a folder of the test's own.

#include "Agent/Proposals/ProposalDraftStore.h"
#include "Agent/Records/TaskStore.h"
#include "FakeAgentServices.h"
#include "FakeMessagesServer.h"
#include "LLM/ApiKeySource.h"
#include "LLM/LinkPreviewMetaCache.h"
#include "MiniApps/Activities/MiniAppActivityStore.h"
#include "MiniApps/MiniAppNotifications.h"
#include "MiniApps/MiniAppPinStore.h"
#include "MiniApps/MiniAppWebRuntime.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Platform/Desktop/MotionPreference.h"
#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Files/Defaults.h"
#include "Storage/AppPaths.h"
#include "Storage/HistoryEntry.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace IslandTest {

// The 1512 × 982 screen with a 185 × 32 notch.
inline NotchGeometry macBook()
{
    NotchGeometry g;
    g.screenFrame = QRectF(0, 0, 1512, 982);
    g.hasNotch = true;
    g.width = 185;
    g.height = 32;
    return g;
}

// The mini-apps' stores and services in use when the island is made: the program's, or those a
// test put in their place (StorageSandbox, a fake URL opener).
inline MiniAppHostServices miniAppServices()
{
    return {MiniAppPinStore::shared(), MiniAppActivityStore::shared(), MiniAppWebRuntime::shared(),
            MiniAppNotifications::shared(), UrlOpener::shared()};
}

// What the island stands on in a test: these agent services, with the mini-apps' services, the
// link-preview cache, the URL opener and the reduce-motion switch in use when it is made.
inline IslandServices islandServices(const AgentIslandServices &agent)
{
    return {agent, miniAppServices(), LinkPreviewMetaCache::shared(), UrlOpener::shared(),
            MotionPreference::shared()};
}

// The agent's task store in a folder of its own, an empty draft and the stand-in reminder and
// notification services: what the island's agent screens stand on in a test. It must outlive
// the view-models made on it.
class AgentIslandFixture
{
public:
    // `prepareStore` writes the store's file before the store reads it.
    explicit AgentIslandFixture(const std::function<void(const QString &path)> &prepareStore = {})
        : tasks(prepared(dir, prepareStore))
        , reminders(&tasks)
    {
    }
    AgentIslandServices agentServices() { return {tasks, proposals, reminders, access}; }
    // the island's services over these agent services (see islandServices())
    IslandServices services() { return islandServices(agentServices()); }

    QTemporaryDir dir;
    TaskStore tasks;
    ProposalDraftStore proposals;
    FakeReminders reminders;
    FakeNotificationAccess access;

private:
    static QString prepared(const QTemporaryDir &dir,
                            const std::function<void(const QString &path)> &prepareStore)
    {
        const QString path = dir.filePath(QStringLiteral("store.json"));
        if (prepareStore)
            prepareStore(path);
        return path;
    }
};

// A drafted task without a date.
inline TaskProposal proposal(const QString &title, const QUuid &projectId)
{
    TaskProposal proposal;
    proposal.id = QUuid::createUuid();
    proposal.title = title;
    proposal.projectId = projectId;
    return proposal;
}

// One fixture for the whole run, for tests that do not look at tasks or proposals.
inline AgentIslandFixture *&sharedAgentIslandFixture()
{
    static AgentIslandFixture *fixture = nullptr;
    return fixture;
}
// The island's services over that fixture (see islandServices()).
inline IslandServices agentServices()
{
    AgentIslandFixture *&fixture = sharedAgentIslandFixture();
    if (!fixture) {
        fixture = new AgentIslandFixture;
        qAddPostRoutine([] {
            delete sharedAgentIslandFixture();
            sharedAgentIslandFixture() = nullptr;
        });
    }
    return fixture->services();
}

// Put the view-model in the states the ask pipeline and voice input reach, so that their screens
// can be driven directly: through the parts' setters and the navigation the parts use.
inline void setAnswer(NotchViewModel &vm, const QString &answer, bool streaming = false)
{
    vm.askPipeline()->setAnswerState(QStringLiteral("q"), answer, streaming);
}
inline void setRecording(NotchViewModel &vm, bool recording)
{
    vm.voiceInput()->setRecordingVoice(recording);
}
inline void setError(NotchViewModel &vm, const QString &error)
{
    vm.askPipeline()->setErrorMessage(error);
}
inline void goTo(NotchViewModel &vm, IslandState screen)
{
    static_cast<IslandNavigation &>(vm).switchScreenQuietly(screen);
}
inline void runEndedWhileClosed(NotchViewModel &vm, IslandState screen)
{
    static_cast<IslandNavigation &>(vm).markCollapsedNow(screen);
}

// The key the scripted model server expects, or none when a test clears it.
class FixedKey : public ApiKeySource
{
public:
    std::optional<QString> key = FakeMessagesServer::DefaultApiKey;
    QCoro::Task<std::optional<QString>> apiKey() override
    {
        std::optional<QString> copy = key; // QCoro 0.8 moves from an lvalue given to co_return
        co_return copy;
    }
};

// Data and cache folders and the user defaults in a temporary folder, in use while it lives,
// with the mini-apps' pins (kept in those defaults) and live activities of its own.
class StorageSandbox
{
public:
    StorageSandbox()
    {
        AppPaths::setBaseDirectoriesForTesting(m_dir.filePath(QStringLiteral("data")),
                                               m_dir.filePath(QStringLiteral("cache")));
        Defaults::setShared(&m_defaults);
        MiniAppPinStore::setShared(&m_pins);
        MiniAppActivityStore::setShared(&m_activities);
    }
    ~StorageSandbox()
    {
        MiniAppActivityStore::setShared(nullptr);
        MiniAppPinStore::setShared(nullptr);
        Defaults::setShared(nullptr);
        AppPaths::setBaseDirectoriesForTesting({}, {});
    }
    StorageSandbox(const StorageSandbox &) = delete;
    StorageSandbox &operator=(const StorageSandbox &) = delete;

    Defaults &defaults() { return m_defaults; }

    // The answer history file holding these entries, as the history store writes them.
    void writeHistory(const QList<HistoryEntry> &entries)
    {
        QJsonArray array;
        for (const HistoryEntry &e : entries)
            array.append(e.toJson());
        QFile file(AppPaths::historyFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(array).toJson());
    }

private:
    QTemporaryDir m_dir;
    Defaults m_defaults {m_dir.filePath(QStringLiteral("defaults.json"))};
    MiniAppPinStore m_pins {m_defaults};
    MiniAppActivityStore m_activities;
};

} // namespace IslandTest
