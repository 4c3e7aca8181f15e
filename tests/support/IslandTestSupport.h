#pragma once

// What the island's tests share: the notched reference screen, a view-model that can be put in
// the states the ask pipeline and voice input reach, a fixed API key for the scripted model
// server, and stored files (user defaults, answer history) kept in a folder of the test's own.

#include "FakeMessagesServer.h"
#include "LLM/ApiKeySource.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Platform/Defaults.h"
#include "Storage/AppPaths.h"
#include "Storage/HistoryEntry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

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

// Data and cache folders and the user defaults in a temporary folder, in use while it lives.
class StorageSandbox
{
public:
    StorageSandbox()
    {
        AppPaths::setBaseDirectoriesForTesting(m_dir.filePath(QStringLiteral("data")),
                                               m_dir.filePath(QStringLiteral("cache")));
        Defaults::setShared(&m_defaults);
    }
    ~StorageSandbox()
    {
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
};

} // namespace IslandTest
