#include "Platform/Audio/SystemAudioCapture.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

struct SystemAudioCapture::Private
{
    QAudioDevice device;
    QAudioSource *source = nullptr;
    QIODevice *input = nullptr;
};

SystemAudioCapture::SystemAudioCapture(QObject *parent)
    : AudioCapture(parent)
    , d(std::make_unique<Private>())
{
    d->device = QMediaDevices::defaultAudioInput();
}

SystemAudioCapture::~SystemAudioCapture()
{
    close();
}

bool SystemAudioCapture::hasInput() const
{
    return !d->device.isNull();
}

AudioCapture::OpenResult SystemAudioCapture::open()
{
    if (d->device.isNull() || d->source)
        return OpenResult::Refused;

    QAudioFormat format;
    format.setSampleRate(SampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!d->device.isFormatSupported(format))
        return OpenResult::UnsupportedFormat;

    d->source = new QAudioSource(d->device, format, this);
    d->input = d->source->start();
    if (!d->input || d->source->error() != QAudio::NoError
        || d->source->state() == QAudio::StoppedState) {
        close();
        return OpenResult::Refused;
    }

    connect(d->input, &QIODevice::readyRead, this, [this] {
        if (!d->input)
            return;
        const QByteArray samples = d->input->readAll();
        if (!samples.isEmpty())
            Q_EMIT audioReady(samples);
    });
    connect(d->source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        // A source stops by itself only when the device failed or went away.
        if (state != QAudio::StoppedState || !d->source || d->source->error() == QAudio::NoError)
            return;
        close();
        Q_EMIT ended(true);
    });
    return OpenResult::Opened;
}

void SystemAudioCapture::close()
{
    if (!d->source)
        return;
    QAudioSource *source = std::exchange(d->source, nullptr);
    if (QIODevice *input = std::exchange(d->input, nullptr))
        input->disconnect(this);
    source->disconnect(this);
    source->stop();
    // Deleted later: close() may run inside one of the source's own signals.
    source->deleteLater();
}
