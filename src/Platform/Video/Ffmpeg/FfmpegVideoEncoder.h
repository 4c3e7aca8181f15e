#pragma once

#include "Platform/Video/VideoEncoder.h"

#include <QStringList>

#include <memory>

// The video encoder on the system's FFmpeg libraries: H.264 (Baseline profile, no B-frames)
// through the first of the named encoders that this FFmpeg has, in an MP4 container, frames
// converted from the picture's RGB to the video's 4:2:0 YUV. The same frames give the same file.
class FfmpegVideoEncoder : public VideoEncoder
{
public:
    // Software encoders, which run everywhere and give the same output on every machine.
    static QStringList defaultEncoders();

    explicit FfmpegVideoEncoder(QStringList encoderNames = defaultEncoders());
    ~FfmpegVideoEncoder() override;

    std::optional<VideoEncoderError> start(QIODevice *output, const VideoFormat &format) override;
    std::optional<VideoEncoderError> append(const QImage &frame, qint64 index) override;
    std::optional<VideoEncoderError> finish() override;

    // The encoder start() chose ("libx264"); empty before.
    QString encoderName() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
