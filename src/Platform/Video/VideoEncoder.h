#pragma once

#include <QSize>
#include <QString>

#include <optional>

class QIODevice;
class QImage;

// The shape of a video: its size in pixels (even numbers), frame rate, average bit rate and the
// longest run of frames between two key frames.
struct VideoFormat
{
    QSize size;
    int framesPerSecond = 30;
    int bitRate = 5'000'000;
    int keyFrameInterval = 30;
};

// Why an encoder stopped: at which stage, in the encoder's own words where it gave any.
struct VideoEncoderError
{
    enum class Stage {
        NoEncoder, // no encoder for the format can be made
        Start, // the container or the encoder did not start
        Append, // a frame could not be encoded or written
        Finish, // the last frames or the container's index could not be written
    };
    Stage stage = Stage::Start;
    QString message;
};

// Writes frames as an H.264 video in an MPEG-4 file. One encoder makes one video:
// start(), append() for each frame, finish().
class VideoEncoder
{
public:
    virtual ~VideoEncoder() = default;

    // Starts the video on `output`, a device open for writing that can seek (the container's
    // index is written last and its place patched).
    virtual std::optional<VideoEncoderError> start(QIODevice *output, const VideoFormat &format)
        = 0;
    // Adds `frame` (scaled to the video's size) at frame slot `index`, that is at index ÷ frame
    // rate seconds; slots only grow, and a slot left out is a gap in the video.
    virtual std::optional<VideoEncoderError> append(const QImage &frame, qint64 index) = 0;
    // Writes the frames the encoder still holds and the container's index.
    virtual std::optional<VideoEncoderError> finish() = 0;
};
