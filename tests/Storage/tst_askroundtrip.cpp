#include "FakeMessagesServer.h"
#include "FakeSecretStore.h"
#include "LLM/ClaudeProvider.h"
#include "LLM/MarkdownLinkHarvest.h"
#include "Platform/Files/Defaults.h"
#include "Storage/AppPaths.h"
#include "Storage/HistoryStore.h"
#include "Storage/KeychainStore.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The whole road of an answer outside the island: a key saved where the desktop has no keyring,
// a provider set up as the program does (the endpoint from ANTHROPIC_BASE_URL, the key from the
// key store), an answer streamed from a local fake server, and the entry in history.json.
class TestAskRoundTrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answerReachesTheHistoryFile()
    {
        QTemporaryDir dir;
        ::umask(022);
        AppPaths::setBaseDirectoriesForTesting(dir.filePath(QStringLiteral("data")),
                                               dir.filePath(QStringLiteral("cache")));
        Defaults defaults(dir.filePath(QStringLiteral("config/Brimlet/defaults.json")));
        Defaults::setShared(&defaults);
        defaults.setValue(QStringLiteral("webSearch"), true);

        FakeMessagesServer server;
        server.setExpectedApiKey(QStringLiteral("sk-ant-roundtrip"));
        server.enqueue(
            FakeTurn()
                .webSearch(QStringLiteral("tallest building"))
                .textPieces(
                    {QStringLiteral("The tallest is the "),
                     QStringLiteral("[Burj Khalifa](https://en.wikipedia.org/wiki/Burj_Khalifa).")})
                .finish(QStringLiteral("end_turn")));
        qputenv("ANTHROPIC_BASE_URL", server.baseUrl().toString().toUtf8());

        // Saved in one run of the program (no keyring: a private file) …
        FakeSecretStore noKeyring;
        noKeyring.setUnavailable(true);
        {
            KeychainStore settings(&noKeyring, AppPaths::applicationSupportDirectory());
            QCOMPARE(QCoro::waitFor(settings.set(QStringLiteral("sk-ant-roundtrip\n"),
                                                 KeychainStore::AnthropicAccount)),
                     KeychainStore::SaveOutcome::PrivateFile);
        }
        // … and used by the next.
        KeychainStore keys(&noKeyring, AppPaths::applicationSupportDirectory());
        ClaudeProvider provider(&keys);
        qunsetenv("ANTHROPIC_BASE_URL");

        const QString question = QStringLiteral("What is the tallest building?");
        ChatRequest request;
        request.messages = {ChatMessage::user(question)};
        request.allowWebSearch = true;
        const ChatReply reply = QCoro::waitFor(LLMProvider::collect(provider.stream(request)));
        QVERIFY2(!reply.error, qPrintable(reply.error ? reply.error->description() : QString()));
        QCOMPARE(
            reply.text,
            QStringLiteral(
                "The tallest is the [Burj Khalifa](https://en.wikipedia.org/wiki/Burj_Khalifa)."));
        QCOMPARE(server.requestCount(), 1);
        QVERIFY2(server.problems().isEmpty(), qPrintable(server.problems().join('\n')));

        const QUuid session = QUuid::createUuid();
        HistoryStore history;
        QVERIFY(history.append(HistoryEntry::make(
            question, reply.text, MarkdownLinkHarvest::links(reply.text), std::nullopt, session)));

        QFile file(AppPaths::historyFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray stored = QJsonDocument::fromJson(file.readAll()).array();
        QCOMPARE(stored.size(), 1);
        const QJsonObject entry = stored.first().toObject();
        QCOMPARE(entry.keys(),
                 QStringList({"answer", "date", "id", "question", "sessionId", "sources"}));
        QCOMPARE(entry.value("question").toString(), question);
        QCOMPARE(entry.value("answer").toString(), reply.text);
        QCOMPARE(entry.value("sources").toArray(),
                 QJsonArray({QJsonObject {{"title", "Burj Khalifa"},
                                          {"url", "https://en.wikipedia.org/wiki/Burj_Khalifa"}}}));
        QCOMPARE(entry.value("sessionId").toString(),
                 session.toString(QUuid::WithoutBraces).toUpper());
        QVERIFY(entry.value("date").isDouble());

        // What the first run left is the user's alone: the questions and answers, the key, the
        // settings.
        QStringList loose;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat info = {};
            QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0);
            const bool isPrivate = (info.st_mode & 07777) == (S_ISDIR(info.st_mode) ? 0700 : 0600);
            if (!isPrivate && !path.endsWith(QStringLiteral(".lock")))
                loose << QDir(dir.path()).relativeFilePath(path);
        }
        QVERIFY2(loose.isEmpty(), qPrintable(loose.join(QLatin1Char(' '))));
        QVERIFY(QFileInfo::exists(AppPaths::applicationSupportDirectory()
                                  + QStringLiteral("/.anthropic.key")));
        QVERIFY(QFileInfo::exists(defaults.filePath()));

        Defaults::setShared(nullptr);
        AppPaths::setBaseDirectoriesForTesting({}, {});
    }
};

QTEST_GUILESS_MAIN(TestAskRoundTrip)
#include "tst_askroundtrip.moc"
