/*
 * Opens a video file, notes its video stream's properties, then decodes the stream from start to
 * end and hashes each picture. Failures after opening leave through one lambda that records the
 * reason and frees the FFmpeg objects, so a probe with an error may still hold the properties read
 * before it.
 */
#include "VideoProbe.h"

#include <QCryptographicHash>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// Reads the frame as 8-bit planar 4:2:0: full-size luma, then two chroma planes of half the width
// and height. Halves round up, so a 5x5 picture has 3x3 chroma samples. Rows are hashed one by one
// because linesize can exceed the visible width, and padding bytes would make equal pictures
// differ.
QByteArray digest(const AVFrame *frame)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const int chromaHeight = (frame->height + 1) / 2;
    for (int plane = 0; plane < 3 && frame->data[plane]; ++plane) {
        const int rows = plane == 0 ? frame->height : chromaHeight;
        const int bytes = plane == 0 ? frame->width : (frame->width + 1) / 2;
        for (int y = 0; y < rows; ++y)
            hash.addData(QByteArrayView(frame->data[plane] + y * frame->linesize[plane], bytes));
    }
    return hash.result();
}

} // namespace

VideoProbe VideoProbe::read(const QString &path)
{
    VideoProbe probe;
    AVFormatContext *container = nullptr;
    if (avformat_open_input(&container, path.toLocal8Bit().constData(), nullptr, nullptr) < 0) {
        probe.error = QStringLiteral("cannot open");
        return probe;
    }
    AVCodecContext *decoder = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    // The decoder may still be null here, which avcodec_free_context accepts.
    const auto finish = [&](const QString &error) {
        probe.error = error;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&container);
        return probe;
    };
    if (avformat_find_stream_info(container, nullptr) < 0)
        return finish(QStringLiteral("no stream info"));
    const int index = av_find_best_stream(container, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return finish(QStringLiteral("no video stream"));
    const AVStream *stream = container->streams[index];
    const AVCodecParameters *parameters = stream->codecpar;
    probe.codec = QString::fromLatin1(avcodec_get_name(parameters->codec_id));
    if (const char *profile = avcodec_profile_name(parameters->codec_id, parameters->profile))
        probe.profile = QString::fromLatin1(profile);
    probe.size = QSize(parameters->width, parameters->height);
    probe.framesPerSecond = av_q2d(stream->avg_frame_rate);
    // An unknown stream duration is negative, so the container's is used instead. A duration of
    // 90000 in a time base of 1/30000 gives 3 seconds.
    probe.seconds = stream->duration > 0 ? double(stream->duration) * av_q2d(stream->time_base)
                                         : double(container->duration) / AV_TIME_BASE;

    const AVCodec *codec = avcodec_find_decoder(parameters->codec_id);
    decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!decoder || avcodec_parameters_to_context(decoder, parameters) < 0
        || avcodec_open2(decoder, codec, nullptr) < 0) {
        return finish(QStringLiteral("no decoder"));
    }
    // One packet can yield no frame or several, so this drains the decoder until it reports an
    // error code, which includes "needs more input".
    const auto receive = [&] {
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            probe.frameDigests << digest(frame);
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(container, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0)
            receive();
        av_packet_unref(packet);
    }
    // A null packet starts draining: frames the decoder held back for reordering come out only
    // now.
    avcodec_send_packet(decoder, nullptr);
    receive();
    return finish({});
}
