/*
 * Replays a byte buffer through a zero-interval timer, one chunk per tick, once opened. When the
 * buffer is used up, the chosen ending decides whether the timer stops, a signal reports the end,
 * or noise follows. Progress goes into the shared log, which the test can read meanwhile. The WAV
 * reader stands apart and yields samples fit for the buffer.
 */
#include "RecordedCapture.h"

#include <QFile>
#include <QtEndian>

namespace {
// An odd size splits a 16-bit sample between two chunks, so the receiver has to carry a byte over.
constexpr qsizetype ChunkBytes = 1601; // about 50 ms, and odd on purpose
}

RecordedCapture::RecordedCapture(QByteArray samples, Then then, std::shared_ptr<CaptureLog> log,
                                 OpenResult openResult, bool hasInput)
    : m_samples(std::move(samples))
    , m_then(then)
    , m_log(std::move(log))
    , m_openResult(openResult)
    , m_hasInput(hasInput)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &RecordedCapture::tick);
}

AudioCapture::OpenResult RecordedCapture::open()
{
    if (m_openResult != OpenResult::Opened)
        return m_openResult;
    m_open = true;
    ++m_log->opened;
    m_timer.start();
    return OpenResult::Opened;
}

void RecordedCapture::close()
{
    // Ending the input leaves m_open set, so a close after ended() is still counted, and a
    // repeated one is not.
    if (!m_open)
        return;
    m_open = false;
    m_timer.stop();
    ++m_log->closed;
}

void RecordedCapture::tick()
{
    if (m_offset < m_samples.size()) {
        Q_EMIT audioReady(m_samples.mid(m_offset, ChunkBytes));
        // 4000 bytes go out as 1601, 1601 and 798; the offset then stands at 4803, and the next
        // tick takes the ending.
        m_offset += ChunkBytes;
        return;
    }
    m_log->playedAll = true;
    switch (m_then) {
    case Then::End:
        m_timer.stop();
        Q_EMIT ended(false);
        return;
    case Then::Fail:
        m_timer.stop();
        Q_EMIT ended(true);
        return;
    case Then::Hold:
        m_timer.stop();
        return;
    case Then::Quiet: {
        QByteArray noise(ChunkBytes * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i + 1 < noise.size(); i += 2) {
            m_noiseState = m_noiseState * 1103515245u + 12345u;
            // The remainder is 0 to 40, so samples stay within -20 to 20.
            const qint16 sample = qint16(int((m_noiseState >> 16) % 41) - 20);
            qToLittleEndian(sample, noise.data() + i);
        }
        Q_EMIT audioReady(noise);
        return;
    }
    }
}

QByteArray RecordedCapture::readWav(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray wav = file.readAll();
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return {};
    bool formatOk = false;
    for (qsizetype at = 12; at + 8 <= wav.size();) {
        const QByteArray id = wav.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(wav.constData() + at + 4);
        const qsizetype body = at + 8;
        if (body + qsizetype(size) > wav.size())
            return {};
        if (id == "fmt " && size >= 16) {
            const char *fmt = wav.constData() + body;
            formatOk = qFromLittleEndian<quint16>(fmt) == 1 // PCM
                && qFromLittleEndian<quint16>(fmt + 2) == 1
                && qFromLittleEndian<quint32>(fmt + 4) == quint32(SampleRate)
                && qFromLittleEndian<quint16>(fmt + 14) == 16;
        } else if (id == "data") {
            return formatOk ? wav.mid(body, size) : QByteArray();
        }
        // RIFF chunks are padded to even length: a 5-byte body at 20 puts the next header at 26.
        at = body + size + (size % 2);
    }
    return {};
}
