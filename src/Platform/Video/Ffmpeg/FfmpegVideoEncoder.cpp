/*
 * Turns pictures into an H.264 stream in an MP4 container and writes it to a device that the
 * caller owns. start() chooses the encoder, ties the container to the device through two callbacks
 * and writes the header. append() then scales a picture into the one reused YUV frame and sends it
 * to the codec, and drain() passes finished packets to the container. finish() empties the codec
 * and writes the trailer. The FFmpeg objects and the started and finished flags that guard this
 * order live in Private, whose destruction frees them without completing the file.
 */
#include "FfmpegVideoEncoder.h"

#include <QIODevice>
#include <QImage>

#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

// The container's writes are gathered into chunks of this size before they reach the device.
constexpr int IoBufferSize = 64 * 1024;

QString ffmpegError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

// FFmpeg logs to standard error on its own, down to every encoder's statistics; only its errors
// are worth a line there (what failed is reported to the caller anyway).
void quietLibraryLog()
{
    // The log level belongs to the whole process, so it is set once and later encoders do not set
    // it again.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

} // namespace

struct FfmpegVideoEncoder::Private
{
    QStringList encoderNames;
    QString encoderName;
    VideoFormat format;
    // Borrowed, never closed or deleted here. It has to outlive the last FFmpeg call that may
    // write.
    QIODevice *output = nullptr;
    // the device's own words for the last write or seek that failed
    QString ioError;

    AVFormatContext *container = nullptr;
    AVIOContext *io = nullptr;
    AVCodecContext *codec = nullptr;
    AVStream *stream = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    SwsContext *scaler = nullptr;
    // Starting at -1 makes slot 0 the first one accepted and refuses negative slots.
    qint64 lastIndex = -1;
    bool started = false;
    bool finished = false;

    ~Private() { release(); }

    // Each of these calls accepts null, so this also cleans up after a start() that stopped
    // halfway. The stream has no call of its own because it is freed with the container.
    void release()
    {
        sws_freeContext(scaler);
        scaler = nullptr;
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        // a container on our own device does not close it, nor free the device's buffer
        avformat_free_context(container);
        container = nullptr;
        if (io) {
            // FFmpeg may have replaced the buffer that start() allocated, so the one the context
            // holds now is freed. It must go first, since avio_context_free() frees only the
            // context.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    // The device's text wins over FFmpeg's, because the callbacks can only hand FFmpeg a bare EIO.
    // A full disk thus reads as the device describes it, not as a general input/output error.
    VideoEncoderError failure(VideoEncoderError::Stage stage, const QString &what, int code) const
    {
        const QString why = ioError.isEmpty() ? ffmpegError(code) : ioError;
        return {stage, why.isEmpty() ? what : what + QStringLiteral(": ") + why};
    }

    // Writes the packets the encoder has ready; 0 or FFmpeg's error.
    int drain()
    {
        for (;;) {
            int result = avcodec_receive_packet(codec, packet);
            // Both are normal ends: EAGAIN means the codec wants another frame first, and EOF
            // comes once finish() has sent the end mark and everything is out.
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return 0;
            if (result < 0)
                return result;
            // the last frame lasts a whole slot, so the video is frame count ÷ rate long
            if (packet->duration == 0)
                packet->duration = 1;
            // The codec counts in frame slots, the stream in whatever unit the container settled
            // on in its header. At 30 frames per second and a stream unit of 1/15360 s, slot 3
            // becomes 3 × 512 = 1536 and a duration of 1 becomes 512.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The call takes over the packet's data and leaves the packet blank, so the loop can
            // reuse it without an unref.
            result = av_interleaved_write_frame(container, packet);
            if (result < 0)
                return result;
        }
    }

    // Called by FFmpeg when its buffer is flushed; `opaque` is the Private given to
    // avio_alloc_context(). A short write counts as a failure, since the rest would be missing
    // from the file.
    static int writeOutput(void *opaque, uint8_t *data, int size)
    {
        auto *self = static_cast<Private *>(opaque);
        if (self->output->write(reinterpret_cast<const char *>(data), size) != size) {
            self->ioError = self->output->errorString();
            return AVERROR(EIO);
        }
        return size;
    }

    // Turns FFmpeg's seek request into an absolute position and returns it. With a device of 1000
    // bytes, SEEK_END and -8 give 992. AVSEEK_SIZE only asks for the size and moves nothing;
    // AVSEEK_FORCE is a flag on top of the mode, so it is masked off first.
    static int64_t seekOutput(void *opaque, int64_t offset, int whence)
    {
        auto *self = static_cast<Private *>(opaque);
        QIODevice *output = self->output;
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return output->size();
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += output->pos();
            break;
        case SEEK_END:
            offset += output->size();
            break;
        default:
            return AVERROR(EINVAL);
        }
        if (!output->seek(offset)) {
            self->ioError = output->errorString();
            return AVERROR(EIO);
        }
        return offset;
    }
};

// The order is the preference: libopenh264 is taken only when this FFmpeg has no libx264.
QStringList FfmpegVideoEncoder::defaultEncoders()
{
    return {QStringLiteral("libx264"), QStringLiteral("libopenh264")};
}

// Only the names are kept here. FFmpeg's objects are made in start(), which can report an error.
FfmpegVideoEncoder::FfmpegVideoEncoder(QStringList encoderNames)
    : d(std::make_unique<Private>())
{
    d->encoderNames = std::move(encoderNames);
    quietLibraryLog();
}

// Defined here because unique_ptr needs the complete Private to delete it, and the header only
// declares it.
FfmpegVideoEncoder::~FfmpegVideoEncoder() = default;

QString FfmpegVideoEncoder::encoderName() const
{
    return d->encoderName;
}

// Each step needs the ones before it: the codec is opened before its parameters are copied, and
// they are copied before the header is written. `started` is set last, so after a failure append()
// and finish() refuse to run.
std::optional<VideoEncoderError> FfmpegVideoEncoder::start(QIODevice *output,
                                                           const VideoFormat &format)
{
    using Stage = VideoEncoderError::Stage;
    if (d->started)
        return VideoEncoderError {Stage::Start, QStringLiteral("the video was already started")};
    if (!output || !output->isWritable())
        return VideoEncoderError {Stage::Start, QStringLiteral("the output is not open")};
    // 4:2:0 video keeps one colour sample for each 2 × 2 block of pixels, so 640 × 480 passes and
    // 641 × 480 is refused. The rate becomes the denominator of the time base and must be
    // positive.
    if (format.size.isEmpty() || format.size.width() % 2 || format.size.height() % 2
        || format.framesPerSecond <= 0) {
        return VideoEncoderError {Stage::Start,
                                  QStringLiteral("a video needs an even size and a frame rate")};
    }
    d->output = output;
    d->format = format;

    const AVCodec *encoder = nullptr;
    for (const QString &name : std::as_const(d->encoderNames)) {
        encoder = avcodec_find_encoder_by_name(name.toLatin1().constData());
        // A name can belong to an encoder of another format, such as libx265. Resetting the
        // pointer below leaves it null when the last name does not fit either.
        if (encoder && encoder->id == AV_CODEC_ID_H264)
            break;
        encoder = nullptr;
    }
    if (!encoder) {
        return VideoEncoderError {Stage::NoEncoder,
                                  QStringLiteral("no H.264 encoder in this FFmpeg (looked for %1)")
                                      .arg(d->encoderNames.join(QStringLiteral(", ")))};
    }
    d->encoderName = QString::fromLatin1(encoder->name);

    int result = avformat_alloc_output_context2(&d->container, nullptr, "mp4", nullptr);
    if (result < 0 || !d->container)
        return d->failure(Stage::Start, QStringLiteral("cannot make an MP4 container"), result);
    // The buffer has to come from av_malloc(), because FFmpeg may free or replace it. The 1 opens
    // the context for writing, and there is no read callback.
    auto *buffer = static_cast<unsigned char *>(av_malloc(IoBufferSize));
    d->io = buffer ? avio_alloc_context(buffer, IoBufferSize, 1, d.get(), nullptr,
                                        &Private::writeOutput, &Private::seekOutput)
                   : nullptr;
    if (!d->io) {
        // Without a context nothing else owns the buffer. It may be null here, which av_free()
        // accepts.
        av_free(buffer);
        return VideoEncoderError {Stage::Start, QStringLiteral("out of memory")};
    }
    d->container->pb = d->io;
    // Marks `pb` as ours, so FFmpeg leaves closing it to release().
    d->container->flags |= AVFMT_FLAG_CUSTOM_IO;

    d->stream = avformat_new_stream(d->container, nullptr);
    d->codec = avcodec_alloc_context3(encoder);
    if (!d->stream || !d->codec)
        return VideoEncoderError {Stage::NoEncoder, QStringLiteral("cannot add the video stream")};
    AVCodecContext *codec = d->codec;
    codec->width = format.size.width();
    codec->height = format.size.height();
    codec->sample_aspect_ratio = {1, 1};
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame slot, so append() can use the index as the timestamp: at 30 frames per
    // second, index 45 is shown at 1.5 s.
    codec->time_base = {1, format.framesPerSecond};
    codec->framerate = {format.framesPerSecond, 1};
    codec->bit_rate = format.bitRate;
    codec->gop_size = format.keyFrameInterval;
    // Baseline: every player decodes it, and without B-frames frames leave in the order they came
    codec->max_b_frames = 0;
    codec->profile = FF_PROFILE_H264_BASELINE;
    // the colours as the scaler converts them (ITU-R BT.601, limited range)
    codec->colorspace = AVCOL_SPC_SMPTE170M;
    codec->color_primaries = AVCOL_PRI_SMPTE170M;
    codec->color_trc = AVCOL_TRC_SMPTE170M;
    codec->color_range = AVCOL_RANGE_MPEG;
    // MP4 keeps the codec's parameter sets in its header instead of in the stream. The flag must
    // be set before avcodec_open2(), which produces them.
    if (d->container->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (d->encoderName == QLatin1String("libx264"))
        av_opt_set(codec->priv_data, "profile", "baseline", 0);

    result = avcodec_open2(codec, encoder, nullptr);
    if (result < 0) {
        return d->failure(Stage::Start,
                          QStringLiteral("cannot open the %1 encoder").arg(d->encoderName), result);
    }
    result = avcodec_parameters_from_context(d->stream->codecpar, codec);
    if (result < 0)
        return d->failure(Stage::Start, QStringLiteral("cannot describe the video"), result);
    // This is a request only: avformat_write_header() may choose another unit, which is why
    // drain() reads the stream's own value.
    d->stream->time_base = codec->time_base;
    d->stream->avg_frame_rate = codec->framerate;

    result = avformat_write_header(d->container, nullptr);
    if (result < 0)
        return d->failure(Stage::Start, QStringLiteral("cannot write the video's header"), result);

    d->frame = av_frame_alloc();
    d->packet = av_packet_alloc();
    if (!d->frame || !d->packet)
        return VideoEncoderError {Stage::Start, QStringLiteral("out of memory")};
    // av_frame_get_buffer() works out the planes from these three fields, so they come first. Its
    // 0 lets FFmpeg choose the alignment.
    d->frame->format = codec->pix_fmt;
    d->frame->width = codec->width;
    d->frame->height = codec->height;
    result = av_frame_get_buffer(d->frame, 0);
    if (result < 0)
        return d->failure(Stage::Start, QStringLiteral("cannot make a frame"), result);
    d->started = true;
    return std::nullopt;
}

std::optional<VideoEncoderError> FfmpegVideoEncoder::append(const QImage &image, qint64 index)
{
    using Stage = VideoEncoderError::Stage;
    if (!d->started || d->finished)
        return VideoEncoderError {Stage::Append, QStringLiteral("the video is not open")};
    // Timestamps in the container must rise. After slot 4, another 4 is refused, while 7 is
    // accepted and leaves 5 and 6 out.
    if (index <= d->lastIndex)
        return VideoEncoderError {Stage::Append, QStringLiteral("frame slots must grow")};
    if (image.isNull())
        return VideoEncoderError {Stage::Append, QStringLiteral("the frame is empty")};

    // 32-bit pixels in the machine's byte order read as FFmpeg's RGB32; an opaque premultiplied
    // picture is the same picture
    QImage source = image;
    if (source.format() != QImage::Format_RGB32
        && source.format() != QImage::Format_ARGB32_Premultiplied) {
        source = source.convertToFormat(QImage::Format_RGB32);
    }
    // The scaler is reused while the picture's size stays the same and replaced when it changes,
    // so pictures of different sizes can share a video. Each is stretched to the video's size
    // without keeping its proportions.
    d->scaler = sws_getCachedContext(d->scaler, source.width(), source.height(), AV_PIX_FMT_RGB32,
                                     d->codec->width, d->codec->height, AV_PIX_FMT_YUV420P,
                                     SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!d->scaler)
        return VideoEncoderError {Stage::Append, QStringLiteral("cannot convert the frame")};
    // The codec may still hold the previous picture's buffer. In that case the frame gets a new
    // one, so the scaling below does not overwrite a picture waiting to be encoded.
    int result = av_frame_make_writable(d->frame);
    if (result < 0)
        return d->failure(Stage::Append, QStringLiteral("cannot make a frame"), result);
    const uint8_t *const planes[1] = {source.constBits()};
    const int strides[1] = {int(source.bytesPerLine())};
    sws_scale(d->scaler, planes, strides, 0, source.height(), d->frame->data, d->frame->linesize);
    d->frame->pts = index;

    result = avcodec_send_frame(d->codec, d->frame);
    // Draining after each frame also makes room in the codec for the next one.
    if (result >= 0)
        result = d->drain();
    if (result < 0)
        return d->failure(Stage::Append, QStringLiteral("cannot write frame %1").arg(index),
                          result);
    d->lastIndex = index;
    return std::nullopt;
}

std::optional<VideoEncoderError> FfmpegVideoEncoder::finish()
{
    using Stage = VideoEncoderError::Stage;
    if (!d->started)
        return VideoEncoderError {Stage::Finish, QStringLiteral("the video was not started")};
    // A repeated call succeeds without writing a second trailer.
    if (d->finished)
        return std::nullopt;
    // A null frame marks the end of the stream, and the codec then gives out the packets it held
    // back.
    int result = avcodec_send_frame(d->codec, nullptr);
    if (result >= 0)
        result = d->drain();
    if (result < 0)
        return d->failure(Stage::Finish, QStringLiteral("cannot write the last frames"), result);
    result = av_write_trailer(d->container);
    if (result >= 0) {
        // avio_flush() returns nothing; a write that fails in it shows only in the context's error
        // field.
        avio_flush(d->io);
        result = d->io->error;
    }
    if (result < 0)
        return d->failure(Stage::Finish, QStringLiteral("cannot write the video's index"), result);
    d->finished = true;
    return std::nullopt;
}

// The plugin's one entry point (VideoEncoderPlugin loads it): an encoder on the named FFmpeg
// encoders, or on the default ones when none are named.
extern "C" Q_DECL_EXPORT VideoEncoder *brimletMakeVideoEncoder(const QStringList *encoderNames)
{
    // The caller owns the returned encoder.
    if (encoderNames && !encoderNames->isEmpty())
        return new FfmpegVideoEncoder(*encoderNames);
    return new FfmpegVideoEncoder();
}
