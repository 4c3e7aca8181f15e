#include "Speech/SystemSpeechEngine.h"

#include "Platform/Audio/AudioCapture.h"
#include "Platform/Audio/SystemAudioCapture.h"
#include "Speech/SpeechCaptureWorker.h"
#include "Speech/SpeechLocale.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

SystemSpeechEngine::SystemSpeechEngine(QObject *parent)
    : SystemSpeechEngine([] { return std::make_unique<SystemAudioCapture>(); }, parent)
{
}

SystemSpeechEngine::SystemSpeechEngine(CaptureFactory captureFactory, QObject *parent)
    : SpeechEngine(parent)
    , m_captureFactory(std::move(captureFactory))
{
    m_thread.setObjectName(QStringLiteral("app.brimlet.speech"));
    m_worker = new SpeechCaptureWorker(this);
    m_worker->moveToThread(&m_thread);
    // the thread starts with the first job: a program that never listens never runs it
}

SystemSpeechEngine::~SystemSpeechEngine()
{
    // The worker's objects were made on its thread and go there; nothing is posted back after.
    if (m_thread.isRunning()) {
        QMetaObject::invokeMethod(
            m_worker, [worker = m_worker] { worker->shutDown(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    delete m_worker;
    // What the worker still had on its way here is dropped with this object: end the updates of
    // the latest capture so that its reader is not left waiting.
    if (const std::shared_ptr<SpeechChannel> current = m_current.lock())
        current->finish();
}

// Runs `job` on the worker thread after every job queued before it; the future gives its result.
template<typename Job> auto SystemSpeechEngine::onWorker(Job job)
{
    using Result = std::invoke_result_t<Job &>;
    if (!m_thread.isRunning())
        m_thread.start();
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        m_worker,
        [promise, job = std::move(job)]() mutable {
            if constexpr (std::is_void_v<Result>) {
                job();
            } else {
                promise->addResult(job());
            }
            promise->finish();
        },
        Qt::QueuedConnection);
    return future;
}

QCoro::Task<SpeechCapture> SystemSpeechEngine::start()
{
    // Everything up to the hand-over runs now, so calls reach the worker in the order made.
    const quint64 captureId = ++m_lastCaptureId;
    const QString localeId = SpeechLocale::resolve();
    // Made here, where Qt Multimedia keeps its devices; used on the worker thread.
    auto capture = std::make_shared<std::unique_ptr<AudioCapture>>(m_captureFactory());
    (*capture)->moveToThread(&m_thread);
    auto channel = std::make_shared<SpeechChannel>();
    channel->setAbandonHandler([engine = QPointer(this), captureId] {
        if (engine)
            engine->abandon(captureId);
    });
    m_current = channel;

    QFuture<std::optional<SpeechError>> begun = onWorker(
        [worker = m_worker, captureId, localeId, capture, weakChannel = std::weak_ptr(channel)] {
            return worker->begin(captureId, localeId, std::move(*capture), weakChannel);
        });
    const std::optional<SpeechError> error = co_await begun;
    // Only locals from here on: the engine may be gone.
    if (error) {
        channel->finish(error);
        co_return SpeechCapture::failed(*error);
    }
    co_return SpeechCapture(std::move(channel));
}

QCoro::Task<> SystemSpeechEngine::stop()
{
    co_await onWorker([worker = m_worker] { worker->end(); });
}

bool SystemSpeechEngine::isCapturing() const
{
    const std::shared_ptr<SpeechChannel> current = m_current.lock();
    return current && !current->isFinished();
}

void SystemSpeechEngine::abandon(quint64 captureId)
{
    // Fire and forget: nobody reads this capture any more.
    onWorker([worker = m_worker, captureId] { worker->end(captureId); });
}
