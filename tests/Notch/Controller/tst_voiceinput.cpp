/*
 * Tests how speech becomes a question: the view model starts a speech engine, its updates fill the
 * ask field, and a finished transcript goes to a language model. Most cases use a scripted engine
 * and a model with a canned answer, both owned by the test object; the last two tests run the
 * system engine on recorded audio or failing captures. A test sets up the fakes first, then builds
 * the view model, toggles recording and waits for a channel before it speaks. Because the fakes
 * live across all test rows, their state is reset before each one and the view model is destroyed
 * ahead of them.
 */
#include "FakeClock.h"
#include "FakeMessagesServer.h"
#include "IslandTestSupport.h"
#include "LLM/ClaudeProvider.h"
#include "LLM/LLMProvider.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Platform/Desktop/MotionPreference.h"
#include "RecordedCapture.h"
#include "Speech/SpeechEngine.h"
#include "Speech/SpeechLocale.h"
#include "Speech/SystemSpeechEngine.h"

#include <QCoroSignal>
#include <QTest>

// Lets IslandState be a column type for QTest::addColumn and QFETCH in the startScreen data, which
// store values as QVariant.
Q_DECLARE_METATYPE(IslandState)

using IslandTest::macBook;

namespace {

constexpr int RecognitionTimeoutMs = 60000; // recognition is slow on a loaded machine

// A speech engine that says what the test tells it to. It keeps the real engine's promises: a new
// start() or a stop() ends the capture in progress with a final update carrying what it heard
// so far (as a recogniser's closing transcript does), also when the stop came while the start
// was still under way.
class FakeSpeechEngine : public SpeechEngine
{
    Q_OBJECT

public:
    // While set, start() returns a failed capture and leaves channel as it was, so a test waiting
    // for a channel would wait in vain.
    std::optional<SpeechError> startError;
    bool holdStart = false; // start() waits for release()
    // Counted on entry, so starts that are held or that fail are included.
    int starts = 0;
    int stops = 0;
    std::shared_ptr<SpeechChannel> channel; // the latest capture's

    void say(const QString &text, bool isFinal = false)
    {
        // Remembered so that endCurrent() can repeat it as the closing transcript if the capture
        // is ended from outside. The channel is dereferenced next, so a test must wait until
        // start() has created one.
        m_heard = text;
        channel->push({text, isFinal});
        if (isFinal)
            channel->finish();
    }
    // Ends the channel with an error and pushes no final update, unlike endCurrent(), so the
    // listener gets a failure and no closing transcript.
    void breakOff(SpeechError error) { channel->finish(error); }
    // Wakes a start() that is already waiting. The signal is not remembered, so calling this
    // before start() has reached its wait has no effect on it.
    void release() { Q_EMIT released(); }

    QCoro::Task<SpeechCapture> start() override
    {
        ++starts;
        // The number is taken before the wait and compared after it. If start() takes 1 and a
        // stop() during the wait raises the member to 2, the two differ and the new channel is
        // ended as soon as it exists.
        const int generation = ++m_generation;
        // Runs before any wait, so a capture being superseded is already finished when the
        // caller's start() call first suspends. It also has to come before m_heard is cleared, or
        // the closing transcript would be empty.
        endCurrent();
        if (holdStart)
            co_await qCoro(this, &FakeSpeechEngine::released);
        if (startError) {
            SpeechCapture failed = SpeechCapture::failed(*startError);
            co_return failed;
        }
        channel = std::make_shared<SpeechChannel>();
        // Cleared before the check below, so a capture stopped while starting closes with an empty
        // final instead of the previous capture's words.
        m_heard.clear();
        if (generation != m_generation)
            endCurrent(); // stopped or superseded while starting
        SpeechCapture capture(channel);
        co_return capture;
    }

    // Raising the generation reaches a start() that is still waiting, while endCurrent() deals
    // with a capture already running. Nothing here suspends, and a QCoro task begins running when
    // called, so the channel is finished by the time the call returns.
    QCoro::Task<> stop() override
    {
        ++stops;
        ++m_generation;
        endCurrent();
        co_return;
    }

Q_SIGNALS:
    void released();

private:
    void endCurrent()
    {
        // Makes a stop without a capture, or after a final, do nothing: a finished channel gets no
        // second closing transcript.
        if (!channel || channel->isFinished())
            return;
        channel->push({m_heard, true});
        channel->finish();
    }

    // Not reset between tests. That does no harm, because it is compared for equality with a copy
    // taken in the same start() call.
    int m_generation = 0;
    QString m_heard;
};

// A model that answers every question at once with "Answer.", or holds every stream open.
class CountingProvider : public QObject, public LLMProvider
{
    Q_OBJECT

public:
    QStringList asked;
    bool hold = false;

protected:
    QCoro::AsyncGenerator<ChatEvent> startStream(ChatRequest request, CancelToken) override
    {
        // Recorded before the hold, so a question whose stream stays open still counts as asked.
        asked.append(request.messages.last().text);
        // Waits on a signal that nothing emits, which keeps the turn streaming. The flag is read
        // when the stream begins, so a test must set it before asking.
        if (hold)
            co_await qCoro(this, &CountingProvider::neverReleased);
        co_yield ChatEvent::textDelta(QStringLiteral("Answer."));
        co_yield ChatEvent::turnFinished(QStringLiteral("end_turn"));
        co_yield ChatEvent::done();
    }

Q_SIGNALS:
    void neverReleased();
};

// Expected error texts come from the same description the speech error itself provides, so the
// tests check which error is shown without repeating its wording.
QString message(SpeechError::Kind kind)
{
    return SpeechError {kind}.localizedDescription();
}

} // namespace

class TestVoiceInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void transcriptFillsFieldAndIsAsked();
    void stopping_data();
    void stopping();
    void captureWithoutTranscriptResets_data();
    void captureWithoutTranscriptResets();
    void secondStartSupersedesFirst();
    void stopDuringStart();
    void stopWhileIdleIsHarmless();
    void startScreen_data();
    void startScreen();

    void recordingIsAskedEndToEnd();
    void systemEngineErrors_data();
    void systemEngineErrors();

private:
    void startVm(SpeechEngine *engine);
    // Gives pending events one chance to run before a check that something did not happen, where
    // there is no condition to wait for.
    void settle() { QCoreApplication::processEvents(); }
    // A failing QVERIFY here returns from this helper and not from the calling test, which carries
    // on although the failure is recorded.
    void checkNotRecording()
    {
        QVERIFY(!m_vm->voiceInput()->isRecordingVoice());
        QVERIFY(m_vm->askPipeline()->status() != VoiceInput::listeningStatus);
    }

    std::unique_ptr<IslandTest::StorageSandbox> m_storage;
    std::unique_ptr<ScopedFakeClock> m_clock;
    FixedMotionPreference m_motion;
    CountingProvider m_provider;
    FakeSpeechEngine m_engine;
    // Holds plain pointers to the provider and engine. As the last member it is destroyed first,
    // so those pointers stay valid for its whole life.
    std::unique_ptr<NotchViewModel> m_vm;
};

// Qt Test calls this before each data row as well as each plain test. The sandbox must exist
// before settings are written to it, and the settings are in place before a test builds its view
// model.
void TestVoiceInput::init()
{
    m_storage = std::make_unique<IslandTest::StorageSandbox>();
    m_storage->defaults().setValue(QStringLiteral("brimlet.personalAgent.enabled"), false);
    m_storage->defaults().setValue(SpeechLocale::StoredIdKey, QStringLiteral("en-US"));
    m_clock = std::make_unique<ScopedFakeClock>();
    MotionPreference::setShared(&m_motion);
    m_provider.asked.clear();
    m_provider.hold = false;
    m_engine.startError.reset();
    m_engine.holdStart = false;
    m_engine.starts = 0;
    m_engine.stops = 0;
    // Tests take a non-null channel as the sign that start() got through. One left from the
    // previous row would satisfy that wait at once.
    m_engine.channel.reset();
}

void TestVoiceInput::cleanup()
{
    // The view model goes first, while the motion preference, clock and storage it was created
    // under are still there. The rest is undone in the reverse order of init().
    m_vm.reset();
    MotionPreference::setShared(nullptr);
    m_clock.reset();
    m_storage.reset();
}

// Called after a test has prepared the fakes. The engine may be null, which stands for a system
// without speech input; the island is opened so that the ask home is showing.
void TestVoiceInput::startVm(SpeechEngine *engine)
{
    m_vm = std::make_unique<NotchViewModel>(macBook(), IslandTest::agentServices(), &m_provider,
                                            engine);
    m_vm->open();
}

// --- with a scripted engine

void TestVoiceInput::transcriptFillsFieldAndIsAsked()
{
    startVm(&m_engine);
    m_vm->askDraft()->setText(QStringLiteral("typed before"));
    // Recording and the listening status are checked without running the event loop, so the view
    // model must show them before the engine has delivered anything.
    m_vm->voiceInput()->toggleVoiceInput();
    QVERIFY(m_vm->voiceInput()->isRecordingVoice());
    QCOMPARE(m_vm->askPipeline()->status(), VoiceInput::listeningStatus);
    // the status line grows the ask home
    QCOMPARE(m_vm->layoutSize(), IslandSizing::size(IslandState::Listening, m_vm->sizingInput()));
    QTRY_VERIFY(m_engine.channel);

    // each update replaces the whole field, trimmed
    m_engine.say(QStringLiteral("what is"));
    QTRY_COMPARE(m_vm->askDraft()->text(), QStringLiteral("what is"));
    m_engine.say(QStringLiteral(" what is the time\n"));
    QTRY_COMPARE(m_vm->askDraft()->text(), QStringLiteral("what is the time"));
    QVERIFY(m_provider.asked.isEmpty());

    // A final both updates the text and finishes the channel. The trailing space is trimmed before
    // the question is asked.
    m_engine.say(QStringLiteral("what is the time in Tokyo "), true);
    QTRY_COMPARE(m_provider.asked, QStringList {QStringLiteral("what is the time in Tokyo")});
    checkNotRecording();
    QCOMPARE(m_vm->askPipeline()->question(), QStringLiteral("what is the time in Tokyo"));
    QTRY_COMPARE(m_vm->askPipeline()->answer(), QStringLiteral("Answer."));
    // The engine is stopped once even though the capture ended by its own final. The event pass
    // that follows would let a second ask show up.
    QCOMPARE(m_engine.stops, 1);
    settle();
    QCOMPARE(m_provider.asked.size(), 1);
}

// The asks column tells whether stopping sends the heard text to the model; where it is false the
// text must remain in the field.
void TestVoiceInput::stopping_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("heard");
    QTest::addColumn<bool>("asks");

    QTest::newRow("button asks what was heard") << "button"
                                                << "go forward" << true;
    QTest::newRow("Return asks what was heard") << "return"
                                                << "go forward" << true;
    QTest::newRow("button with nothing heard") << "button"
                                               << "  " << false;
    QTest::newRow("Esc keeps the text") << "escape"
                                        << "go forward" << false;
    QTest::newRow("closing keeps the text") << "collapse"
                                            << "go forward" << false;
}

void TestVoiceInput::stopping()
{
    QFETCH(QString, how);
    QFETCH(QString, heard);
    QFETCH(bool, asks);
    startVm(&m_engine);
    m_vm->voiceInput()->toggleVoiceInput();
    QTRY_VERIFY(m_engine.channel);
    m_engine.say(heard);
    QTRY_COMPARE(m_vm->askDraft()->text(), heard.trimmed());
    // Taken after the transcript has arrived, so the later comparison counts just what the stop
    // adds. Escape with "go forward" kept expects one more request; the button expects none,
    // whether the words were asked or only spaces were heard.
    const int caretRequests = m_vm->askDraft()->caretEndGeneration();

    if (how == QLatin1String("button"))
        m_vm->voiceInput()->toggleVoiceInput();
    else if (how == QLatin1String("return"))
        m_vm->askDraft()->submit();
    else if (how == QLatin1String("escape"))
        m_vm->escape();
    else
        m_vm->collapse();

    // No events run between the stop and this check, so recording must end within the call itself.
    // settle() then lets the closing transcript through to prove that it is ignored.
    checkNotRecording();
    QCOMPARE(m_engine.stops, 1);
    // The stopped capture's closing transcript arrives after the stop and changes nothing.
    QVERIFY(m_engine.channel->isFinished());
    settle();
    QCOMPARE(m_provider.asked, asks ? QStringList {heard} : QStringList {});
    if (!asks)
        QCOMPARE(m_vm->askDraft()->text(), heard.trimmed());
    // words kept in the field are continued at their end
    QCOMPARE(m_vm->askDraft()->caretEndGeneration(),
             caretRequests + (!asks && !heard.trimmed().isEmpty() ? 1 : 0));
    if (how == QLatin1String("escape"))
        QCOMPARE(m_vm->state(), IslandState::Listening);
}

// The input column is the field's expected text afterwards, starting from "typed". A final of
// spaces trims to an empty field and a partial "go" replaces the text, while a capture that never
// started leaves "typed" alone.
void TestVoiceInput::captureWithoutTranscriptResets_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("errorKind"); // -1: none
    QTest::addColumn<QString>("input");

    const int none = -1;
    const int microphone = int(SpeechError::Kind::Microphone);
    const int unavailable = int(SpeechError::Kind::Unavailable);
    const int audioEngine = int(SpeechError::Kind::AudioEngine);
    QTest::newRow("final of only spaces") << "final" << none << "";
    QTest::newRow("recognition breaks off") << "break" << audioEngine << "go";
    QTest::newRow("microphone refused") << "start" << microphone << "typed";
    QTest::newRow("no recogniser") << "start" << unavailable << "typed";
    QTest::newRow("microphone cannot start") << "start" << audioEngine << "typed";
    QTest::newRow("no engine") << "no engine" << unavailable << "typed";
}

void TestVoiceInput::captureWithoutTranscriptResets()
{
    QFETCH(QString, script);
    QFETCH(int, errorKind);
    QFETCH(QString, input);
    if (script == QLatin1String("start"))
        m_engine.startError = SpeechError {SpeechError::Kind(errorKind)};
    startVm(script == QLatin1String("no engine") ? nullptr : &m_engine);
    m_vm->askDraft()->setText(QStringLiteral("typed"));

    m_vm->voiceInput()->toggleVoiceInput();
    if (script == QLatin1String("final")) {
        QTRY_VERIFY(m_engine.channel);
        m_engine.say(QStringLiteral("   "), true);
    } else if (script == QLatin1String("break")) {
        QTRY_VERIFY(m_engine.channel);
        m_engine.say(QStringLiteral("go"));
        // The partial "go" comes first, so this row shows that words already heard stay in the
        // field when recognition fails, and that they are not asked.
        m_engine.breakOff(SpeechError {SpeechError::Kind(errorKind)});
    }

    QTRY_VERIFY(!m_vm->voiceInput()->isRecordingVoice());
    QVERIFY(!m_vm->askPipeline()->hasStatus());
    QCOMPARE(m_vm->askPipeline()->errorMessage(),
             errorKind < 0 ? std::nullopt : std::optional(message(SpeechError::Kind(errorKind))));
    QCOMPARE(m_vm->askDraft()->text(), input);
    QCOMPARE(m_vm->state(), IslandState::Listening);
    // the ask home lost the status line and shows the error line instead
    QCOMPARE(m_vm->layoutSize(), IslandSizing::size(IslandState::Listening, m_vm->sizingInput()));
    settle();
    QVERIFY(m_provider.asked.isEmpty());

    // The next start begins afresh: the error goes, recording and listening show again.
    m_engine.startError.reset();
    // The row without an engine has nothing to restart. For the others startError was just
    // cleared, so this start can succeed.
    if (m_vm->voiceInput()->speechEngine()) {
        m_vm->voiceInput()->toggleVoiceInput();
        QVERIFY(m_vm->voiceInput()->isRecordingVoice());
        QVERIFY(!m_vm->askPipeline()->hasError());
        QCOMPARE(m_vm->askPipeline()->status(), VoiceInput::listeningStatus);
    }
}

void TestVoiceInput::secondStartSupersedesFirst()
{
    startVm(&m_engine);
    m_vm->voiceInput()->startVoice();
    QTRY_VERIFY(m_engine.channel);
    m_engine.say(QStringLiteral("first question"));
    QTRY_COMPARE(m_vm->askDraft()->text(), QStringLiteral("first question"));
    // The second start replaces the engine's channel, so this copy is what keeps the first one
    // within reach for checking.
    const std::shared_ptr<SpeechChannel> first = m_engine.channel;

    // The engine ends the first capture with its transcript before the second begins: that
    // final must not be asked.
    m_vm->voiceInput()->startVoice();
    QVERIFY(first->isFinished());
    // A different channel shows that the second start() has completed. Waiting for a non-null one
    // would pass at once on the first.
    QTRY_VERIFY(m_engine.channel != first);
    QVERIFY(m_vm->voiceInput()->isRecordingVoice());
    settle();
    QVERIFY(m_provider.asked.isEmpty());

    m_engine.say(QStringLiteral("second question"), true);
    QTRY_COMPARE(m_provider.asked, QStringList {QStringLiteral("second question")});
    QCOMPARE(m_engine.starts, 2);
}

void TestVoiceInput::stopDuringStart()
{
    startVm(&m_engine);
    m_vm->askDraft()->setText(QStringLiteral("typed"));
    // Set before the toggle so that start() suspends. No channel exists yet when Esc arrives, so
    // the stop can take effect just through the changed generation.
    m_engine.holdStart = true;
    m_vm->voiceInput()->toggleVoiceInput();
    QVERIFY(m_vm->voiceInput()->isRecordingVoice());
    m_vm->escape();
    checkNotRecording();

    // The resumed start() creates its channel, finds its generation outdated and ends the capture
    // with an empty final. That final must not overwrite "typed".
    m_engine.release();
    QTRY_VERIFY(m_engine.channel);
    settle();
    // the capture that started late was stopped at once and its updates went nowhere
    QVERIFY(m_engine.channel->isFinished());
    QVERIFY(!m_vm->voiceInput()->isRecordingVoice());
    QCOMPARE(m_vm->askDraft()->text(), QStringLiteral("typed"));
    QVERIFY(m_provider.asked.isEmpty());
}

void TestVoiceInput::stopWhileIdleIsHarmless()
{
    // The casts give both list entries one type, which the deduced initializer list requires.
    // Stopping must be harmless with an idle engine and with none, for either value of the flag.
    for (SpeechEngine *engine :
         {static_cast<SpeechEngine *>(&m_engine), static_cast<SpeechEngine *>(nullptr)}) {
        startVm(engine);
        m_vm->askDraft()->setText(QStringLiteral("typed"));
        const QSizeF size = m_vm->layoutSize();
        m_vm->voiceInput()->stopVoice(true);
        m_vm->voiceInput()->stopVoice(false);
        settle();
        QCOMPARE(m_vm->state(), IslandState::Listening);
        QCOMPARE(m_vm->askDraft()->text(), QStringLiteral("typed"));
        QCOMPARE(m_vm->layoutSize(), size);
        QVERIFY(!m_vm->askPipeline()->hasError());
        QVERIFY(m_provider.asked.isEmpty());
    }
}

// The screen column is the state expected directly after the toggle: other pages give way to the
// ask home, an answer stays in view, and a running stream refuses the recording.
void TestVoiceInput::startScreen_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<IslandState>("screen");
    QTest::addColumn<bool>("starts");

    QTest::newRow("history") << "history" << IslandState::Listening << true;
    QTest::newRow("apps") << "apps" << IslandState::Listening << true;
    QTest::newRow("tasks") << "tasks" << IslandState::Listening << true;
    QTest::newRow("calendar") << "calendar" << IslandState::Listening << true;
    QTest::newRow("answer stays") << "answer" << IslandState::Answering << true;
    QTest::newRow("ignored while streaming") << "streaming" << IslandState::Thinking << false;
}

void TestVoiceInput::startScreen()
{
    QFETCH(QString, from);
    QFETCH(IslandState, screen);
    QFETCH(bool, starts);
    startVm(&m_engine);
    if (from == QLatin1String("history"))
        m_vm->showHistory();
    else if (from == QLatin1String("apps"))
        m_vm->showApps();
    else if (from == QLatin1String("tasks"))
        m_vm->showTasks();
    else if (from == QLatin1String("calendar"))
        m_vm->showCalendar();
    // Must come before ask(), since the provider looks at hold when its stream starts.
    m_provider.hold = from == QLatin1String("streaming");
    if (from == QLatin1String("answer") || from == QLatin1String("streaming"))
        m_vm->askPipeline()->ask(QStringLiteral("earlier question"));
    if (from == QLatin1String("answer"))
        QTRY_COMPARE(m_vm->state(), IslandState::Answering);
    const QSizeF before = m_vm->layoutSize();

    m_vm->voiceInput()->toggleVoiceInput();
    QCOMPARE(m_vm->state(), screen);
    QCOMPARE(m_vm->voiceInput()->isRecordingVoice(), starts);
    QTRY_COMPARE(m_engine.starts, starts ? 1 : 0);
    // The answer row enters neither branch, as it stays on Answering and does record; its size is
    // left unchecked.
    if (screen == IslandState::Listening) {
        // at once, and grown to the ask home with its status line
        QCOMPARE(m_vm->presentedContent(), std::optional(IslandState::Listening));
        QCOMPARE(m_vm->contentOpacity(), 1.0);
        QVERIFY(m_vm->expandedShape());
        QCOMPARE(m_vm->layoutSize(),
                 IslandSizing::size(IslandState::Listening, m_vm->sizingInput()));
        QCOMPARE(m_vm->layoutTransition(), IslandTransitions::Transition::Resize);
    } else if (!starts) {
        QCOMPARE(m_vm->layoutSize(), before);
        QVERIFY(!m_vm->askPipeline()->hasStatus());
    }
}

// --- the system engine on a recording, into a real ask

void TestVoiceInput::recordingIsAskedEndToEnd()
{
    const QByteArray speech = RecordedCapture::readWav(QStringLiteral(BRIMLET_FIXTURES_DIR)
                                                       + QStringLiteral("/speech/go-forward.wav"));
    QVERIFY(!speech.isEmpty());
    // Shared between the captures and the test, so it can still be read after the engine has
    // destroyed a capture.
    auto log = std::make_shared<CaptureLog>();
    SystemSpeechEngine engine([speech, log] {
        return std::make_unique<RecordedCapture>(speech, RecordedCapture::Then::Quiet, log);
    });
    FakeMessagesServer server;
    server.enqueue(FakeTurn::reply(QStringLiteral("Ten metres ahead.")));
    IslandTest::FixedKey keys;
    ClaudeProvider provider(&keys, ClaudeProvider::Options {server.baseUrl()});
    m_vm = std::make_unique<NotchViewModel>(macBook(), IslandTest::agentServices(), &provider,
                                            &engine);
    // m_vm is a member and would otherwise live until cleanup(), after the local engine, provider
    // and server are gone. The guard also covers the early return of a failed check.
    const auto dropVm = qScopeGuard([this] { m_vm.reset(); }); // before the engine goes
    m_vm->open();
    QStringList fieldTexts;
    connect(m_vm->askDraft(), &AskDraft::textChanged, this,
            [&] { fieldTexts.append(m_vm->askDraft()->text()); });

    m_vm->voiceInput()->toggleVoiceInput();
    // The request reaching the server proves the whole path: audio recognised, final transcript
    // received, question sent.
    QVERIFY(server.waitForRequests(1, RecognitionTimeoutMs));

    // partials filled the field while the recording played, then the final was asked
    const QString asked = m_vm->askPipeline()->question();
    // Compares the beginning alone, so the recogniser may add to the phrase; the message prints
    // what it really heard.
    QVERIFY2(asked.startsWith(QStringLiteral("go forward")), qPrintable(asked));
    QVERIFY(server.request(0).lastUserText().startsWith(asked));
    // With texts "go", "go forward" and the question "go forward", indexOf gives 1 and the
    // partials are "go". If the question never stood in the field, indexOf gives -1 and mid()
    // returns the whole list, which the size comparison below rejects.
    const QStringList partials = fieldTexts.mid(0, fieldTexts.indexOf(asked));
    QVERIFY2(!partials.isEmpty() && partials.size() < fieldTexts.size(),
             qPrintable(fieldTexts.join(u'|')));
    QVERIFY2(std::any_of(partials.cbegin(), partials.cend(),
                         [](const QString &text) { return text.startsWith(u"go"); }),
             qPrintable(fieldTexts.join(u'|')));
    checkNotRecording();
    QTRY_COMPARE(m_vm->askPipeline()->answer(), QStringLiteral("Ten metres ahead."));
    // Waited for because the capture may be closed later than the answer arrives.
    QTRY_COMPARE(log->closed.load(), 1); // the microphone is closed again
    QCOMPARE(server.requestCount(), 1);
    QVERIFY2(server.problems().isEmpty(), qPrintable(server.problems().join(u'\n')));
}

void TestVoiceInput::systemEngineErrors_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("hasInput");
    QTest::addColumn<int>("openResult");
    QTest::addColumn<int>("errorKind");

    const int opened = int(AudioCapture::OpenResult::Opened);
    // The open result is Opened here, so the missing input alone must produce the microphone
    // error.
    QTest::newRow("no microphone")
        << "en-US" << false << opened << int(SpeechError::Kind::Microphone);
    QTest::newRow("microphone refuses") << "en-US" << true << int(AudioCapture::OpenResult::Refused)
                                        << int(SpeechError::Kind::Microphone);
    QTest::newRow("unusable audio")
        << "en-US" << true << int(AudioCapture::OpenResult::UnsupportedFormat)
        << int(SpeechError::Kind::AudioEngine);
}

void TestVoiceInput::systemEngineErrors()
{
    QFETCH(QString, locale);
    QFETCH(bool, hasInput);
    QFETCH(int, openResult);
    QFETCH(int, errorKind);
    // Replaces the locale that init() stored, before the engine and view model are created.
    m_storage->defaults().setValue(SpeechLocale::StoredIdKey, locale);
    auto log = std::make_shared<CaptureLog>();
    // The capture gets no audio bytes, so no transcript can come from it and the error has to come
    // from the missing input or the open result.
    SystemSpeechEngine engine([=] {
        return std::make_unique<RecordedCapture>(QByteArray(), RecordedCapture::Then::Hold, log,
                                                 AudioCapture::OpenResult(openResult), hasInput);
    });
    startVm(&engine);
    const auto dropVm = qScopeGuard([this] { m_vm.reset(); });

    m_vm->voiceInput()->toggleVoiceInput();
    QTRY_VERIFY_WITH_TIMEOUT(m_vm->askPipeline()->hasError(), RecognitionTimeoutMs);
    QCOMPARE(m_vm->askPipeline()->errorText(), message(SpeechError::Kind(errorKind)));
    checkNotRecording();
    QVERIFY(!m_vm->askPipeline()->hasStatus());
    // A failed start must not leave the capture open, also when the device was reached but its
    // format was unusable.
    QVERIFY(!log->isOpen());
}

// Supplies main() with an application object for the event loop. The moc output has to be included
// below because the Q_OBJECT classes are defined in a source file.
QTEST_MAIN(TestVoiceInput)
#include "tst_voiceinput.moc"
