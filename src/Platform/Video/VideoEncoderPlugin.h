#pragma once

#include "VideoEncoder.h"

#include <QStringList>

#include <memory>

// The video encoder lives in a plugin of its own (`<libdir>/brimlet/brimlet-video.so`, on the
// system's FFmpeg libraries), loaded the first time a video is made: FFmpeg and the hundred-odd
// libraries it needs are then mapped only by an export, never by the program's start.
class VideoEncoderPlugin
{
public:
    VideoEncoderPlugin() = delete;

    // An encoder on the named FFmpeg encoders (the plugin's defaults when none are named). When
    // the plugin cannot be loaded, an encoder whose start() says why.
    static std::unique_ptr<VideoEncoder> make(const QStringList &encoderNames = {});
};
