#include "Platform/Audio/AudioEnginePlugin.h"
#include "Platform/Files/Defaults.h"
#include "RecordedCapture.h"
#include "Speech/SpeechLocale.h"
#include "Speech/SystemSpeechEngine.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int RecognitionTimeoutMs = 20000;

// Everything one capture gave, collected as the island would read it.
struct Recorded
{
    bool started = false;
    bool ended = false;
    std::optional<SpeechError> startError;
    QList<SpeechUpdate> updates;
    std::optional<SpeechError> endError;
    // How many updates had arrived when the updates ended.
    int updatesAtEnd = -1;

    std::optional<SpeechUpdate> finalUpdate() const
    {
        if (updates.isEmpty() || !updates.last().isFinal)
            return std::nullopt;
        return updates.last();
    }
};

QCoro::Task<> record(QCoro::Task<SpeechCapture> starting, std::shared_ptr<Recorded> out)
{
    const SpeechCapture capture = co_await std::move(starting);
    out->started = true;
    out->startError = capture.error();
    QCORO_FOREACH(const SpeechUpdate &update, capture.updates())
    out->updates.append(update);
    out->endError = capture.error();
    out->updatesAtEnd = int(out->updates.size());
    out->ended = true;
}

} // namespace

Q_DECLARE_METATYPE(AudioCapture::OpenResult)
Q_DECLARE_METATYPE(SpeechError::Kind)

class TestSystemSpeechEngine : public QObject
{
    Q_OBJECT

private:
    // The engine is shared by every test, so each one also checks that the ones before left it
    // idle and ready, as a real session of many captures would.
    std::unique_ptr<SystemSpeechEngine> m_engine;
    std::function<std::unique_ptr<AudioCapture>()> m_makeCapture;
    QTemporaryDir m_dir;
    std::unique_ptr<Defaults> m_defaults;
    QByteArray m_speech;

    std::shared_ptr<CaptureLog> useRecording(RecordedCapture::Then then,
                                             AudioCapture::OpenResult openResult
                                             = AudioCapture::OpenResult::Opened,
                                             bool hasInput = true)
    {
        return useSamples(m_speech, then, openResult, hasInput);
    }

    // The first words only, where what was said does not matter: recognition is the slow part.
    std::shared_ptr<CaptureLog> useExcerpt(RecordedCapture::Then then)
    {
        return useSamples(m_speech.left(AudioCapture::SampleRate * AudioCapture::BytesPerSample),
                          then, AudioCapture::OpenResult::Opened, true);
    }

    std::shared_ptr<CaptureLog> useSamples(const QByteArray &samples, RecordedCapture::Then then,
                                           AudioCapture::OpenResult openResult, bool hasInput)
    {
        auto log = std::make_shared<CaptureLog>();
        m_makeCapture = [samples, then, log, openResult, hasInput] {
            return std::make_unique<RecordedCapture>(samples, then, log, openResult, hasInput);
        };
        return log;
    }

    std::shared_ptr<Recorded> startRecording()
    {
        auto out = std::make_shared<Recorded>();
        record(m_engine->start(), out);
        return out;
    }

    // A capture after a failed one starts, and ends at stop() without an error.
    void nextCaptureRuns()
    {
        const auto log = useExcerpt(RecordedCapture::Then::Hold);
        const auto next = startRecording();
        QTRY_VERIFY_WITH_TIMEOUT(next->started, RecognitionTimeoutMs);
        QVERIFY(!next->startError);
        m_engine->stop();
        QTRY_VERIFY_WITH_TIMEOUT(next->ended, RecognitionTimeoutMs);
        QVERIFY(!next->endError);
        QTRY_VERIFY(!log->isOpen());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_speech = RecordedCapture::readWav(QStringLiteral(BRIMLET_FIXTURES_DIR)
                                            + QStringLiteral("/speech/go-forward.wav"));
        QVERIFY(!m_speech.isEmpty());
        m_defaults = std::make_unique<Defaults>(m_dir.filePath(QStringLiteral("defaults.json")));
        Defaults::setShared(m_defaults.get());
        m_engine = std::make_unique<SystemSpeechEngine>([this] { return m_makeCapture(); });
    }

    void init() { m_defaults->setValue(SpeechLocale::StoredIdKey, QStringLiteral("en-US")); }

    void cleanup() { QVERIFY(!m_engine->isCapturing()); }

    void cleanupTestCase()
    {
        m_engine.reset();
        Defaults::setShared(nullptr);
    }

    void recordedSpeechGivesPartialsThenFinalTranscript()
    {
        const auto log = useRecording(RecordedCapture::Then::End);
        const auto out = startRecording();
        QTRY_VERIFY_WITH_TIMEOUT(out->ended, RecognitionTimeoutMs);

        QVERIFY(!out->startError);
        QVERIFY(!out->endError);
        QVERIFY2(out->updates.size() >= 3, "partials while the user speaks, then the final");
        const SpeechUpdate final = out->finalUpdate().value();
        QVERIFY2(final.text.contains(QStringLiteral("go forward")), qPrintable(final.text));
        // Partials grow with the speech and none repeats the one before.
        QString previous;
        for (qsizetype i = 0; i + 1 < out->updates.size(); ++i) {
            const SpeechUpdate &partial = out->updates.at(i);
            QVERIFY(!partial.isFinal);
            QVERIFY(partial.text != previous);
            previous = partial.text;
        }
        QVERIFY(std::any_of(out->updates.cbegin(), out->updates.cend() - 1,
                            [](const SpeechUpdate &u) { return u.text.startsWith(u"go"); }));
        QVERIFY(log->playedAll);
        QTRY_COMPARE(log->closed.load(), 1);
    }

    void silenceAfterSpeechEndsTheUtterance()
    {
        // The microphone keeps delivering a quiet room; the capture ends by itself.
        const auto log = useRecording(RecordedCapture::Then::Quiet);
        const auto out = startRecording();
        QTRY_VERIFY_WITH_TIMEOUT(out->ended, RecognitionTimeoutMs);

        QVERIFY(!out->endError);
        QVERIFY(out->finalUpdate()->text.contains(QStringLiteral("go forward")));
        QTRY_VERIFY(!log->isOpen());
    }

    void stopGivesTheFinalAndReleasesTheMicrophone()
    {
        const auto log = useRecording(RecordedCapture::Then::Hold);
        const auto out = startRecording();
        QTRY_VERIFY_WITH_TIMEOUT(log->playedAll, RecognitionTimeoutMs);
        QVERIFY(!out->ended);
        QVERIFY(m_engine->isCapturing());

        bool stopped = false;
        QCoro::connect(m_engine->stop(), this, [&] { stopped = true; });
        QTRY_VERIFY_WITH_TIMEOUT(stopped, RecognitionTimeoutMs);
        // By the time stop() is done the updates have ended.
        QVERIFY(!m_engine->isCapturing());
        QTRY_VERIFY(out->ended);
        QVERIFY(!out->endError);
        QVERIFY(out->finalUpdate()->text.contains(QStringLiteral("go forward")));
        QVERIFY(!log->isOpen());

        // Stopping again, while idle, changes nothing.
        bool stoppedAgain = false;
        QCoro::connect(m_engine->stop(), this, [&] { stoppedAgain = true; });
        QTRY_VERIFY(stoppedAgain);
        QCOMPARE(out->updates.size(), out->updatesAtEnd);
        QCOMPARE(log->closed.load(), 1);
    }

    void stopRightAfterStartStopsThatCapture()
    {
        // The stop is asked for before the capture has even opened.
        const auto log = useRecording(RecordedCapture::Then::Hold);
        const auto out = startRecording();
        m_engine->stop();
        QTRY_VERIFY_WITH_TIMEOUT(out->ended, RecognitionTimeoutMs);
        QVERIFY(!out->startError);
        QVERIFY(out->finalUpdate());
        QCOMPARE(log->opened.load(), 1);
        QTRY_VERIFY(!log->isOpen());
    }

    void startWhileCapturingEndsTheFirstCaptureFirst()
    {
        const auto firstLog = useExcerpt(RecordedCapture::Then::Hold);
        const auto first = startRecording();
        QTRY_VERIFY_WITH_TIMEOUT(firstLog->playedAll, RecognitionTimeoutMs);

        const auto secondLog = useExcerpt(RecordedCapture::Then::Hold);
        const auto second = startRecording();
        QTRY_VERIFY_WITH_TIMEOUT(second->started, RecognitionTimeoutMs);
        QVERIFY(first->ended);
        QVERIFY(first->finalUpdate());
        QVERIFY(!first->endError);
        QVERIFY(!firstLog->isOpen());
        QVERIFY(!second->ended);
        QVERIFY(m_engine->isCapturing());

        m_engine->stop();
        QTRY_VERIFY_WITH_TIMEOUT(second->ended, RecognitionTimeoutMs);
        QTRY_VERIFY(!secondLog->isOpen());
    }

    void droppingTheCaptureStopsListening()
    {
        const auto log = useRecording(RecordedCapture::Then::Hold);
        bool dropped = false;
        [](SystemSpeechEngine &engine, bool &dropped) -> QCoro::Task<> {
            const SpeechCapture capture = co_await engine.start();
            dropped = true;
        }(*m_engine, dropped);
        QTRY_VERIFY_WITH_TIMEOUT(dropped, RecognitionTimeoutMs);
        QTRY_VERIFY(log->opened == 1 && !log->isOpen());
    }

    void microphoneFailingMidCaptureEndsWithTheEngineError()
    {
        const auto log = useExcerpt(RecordedCapture::Then::Fail);
        const auto out = startRecording();
        QTRY_VERIFY_WITH_TIMEOUT(out->ended, RecognitionTimeoutMs);
        QCOMPARE(out->endError, SpeechError {SpeechError::Kind::AudioEngine});
        QVERIFY(!out->finalUpdate());
        QVERIFY(!log->isOpen());
    }

    void storedLanguageWithoutARecogniserListensInTheAutomaticOne()
    {
        m_defaults->setValue(SpeechLocale::StoredIdKey, QStringLiteral("ru-RU"));
        const auto log = useExcerpt(RecordedCapture::Then::Hold);
        const auto out = startRecording();
        QTRY_VERIFY_WITH_TIMEOUT(out->started, RecognitionTimeoutMs);
        QVERIFY(!out->startError);
        QVERIFY(log->isOpen());
        m_engine->stop();
        QTRY_VERIFY_WITH_TIMEOUT(out->ended, RecognitionTimeoutMs);
        QVERIFY(!out->endError);
        QTRY_VERIFY(!log->isOpen());
    }

    void startErrors_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("hasInput");
        QTest::addColumn<AudioCapture::OpenResult>("openResult");
        QTest::addColumn<SpeechError::Kind>("expected");

        using Open = AudioCapture::OpenResult;
        using Kind = SpeechError::Kind;
        QTest::newRow("no microphone at all")
            << "en-US" << false << Open::Opened << Kind::Microphone;
        QTest::newRow("microphone refuses to open")
            << "en-US" << true << Open::Refused << Kind::Microphone;
        QTest::newRow("no microphone beats the language")
            << "ru-RU" << false << Open::Opened << Kind::Microphone;
        QTest::newRow("microphone cannot give 16 kHz mono")
            << "en-US" << true << Open::UnsupportedFormat << Kind::AudioEngine;
    }

    void startErrors()
    {
        QFETCH(QString, locale);
        QFETCH(bool, hasInput);
        QFETCH(AudioCapture::OpenResult, openResult);
        QFETCH(SpeechError::Kind, expected);

        m_defaults->setValue(SpeechLocale::StoredIdKey, locale);
        const auto log = useRecording(RecordedCapture::Then::Hold, openResult, hasInput);
        const auto out = startRecording();
        QTRY_VERIFY_WITH_TIMEOUT(out->ended, RecognitionTimeoutMs);
        QCOMPARE(out->startError, SpeechError {expected});
        QVERIFY(out->updates.isEmpty());
        QVERIFY(!log->isOpen());
        QVERIFY(!m_engine->isCapturing());

        // The engine is idle again: the next capture starts and ends normally.
        m_defaults->setValue(SpeechLocale::StoredIdKey, QStringLiteral("en-US"));
        nextCaptureRuns();
    }

    void unloadableEngineSaysWhyAndLaterStartsWork()
    {
        const QString missing = m_dir.filePath(QStringLiteral("brimlet-speech.so"));
        AudioEnginePlugin::setPath(missing);
        const auto log = useExcerpt(RecordedCapture::Then::Hold);
        const auto out = startRecording();
        QTRY_VERIFY_WITH_TIMEOUT(out->ended, RecognitionTimeoutMs);
        AudioEnginePlugin::setPath({});
        QVERIFY(out->startError);
        QCOMPARE(out->startError->kind, SpeechError::Kind::EngineMissing);
        // the reason names the file, and reaches the text the island shows
        QVERIFY2(out->startError->localizedDescription().contains(missing),
                 qPrintable(out->startError->localizedDescription()));
        QVERIFY(!log->isOpen());

        nextCaptureRuns();
    }
};

QTEST_GUILESS_MAIN(TestSystemSpeechEngine)
#include "tst_systemspeechengine.moc"
