#include "VideoEncoderPlugin.h"

#include <QCoreApplication>
#include <QLibrary>

namespace {

using MakeEncoder = VideoEncoder *(*)(const QStringList *);

// Stands in for the encoder when the plugin is missing, so an export fails with the reason.
class MissingVideoEncoder : public VideoEncoder
{
public:
    explicit MissingVideoEncoder(QString why)
        : m_why(std::move(why))
    {
    }

    std::optional<VideoEncoderError> start(QIODevice *, const VideoFormat &) override
    {
        return VideoEncoderError {VideoEncoderError::Stage::NoEncoder, m_why};
    }
    std::optional<VideoEncoderError> append(const QImage &, qint64) override
    {
        return VideoEncoderError {VideoEncoderError::Stage::Append, m_why};
    }
    std::optional<VideoEncoderError> finish() override
    {
        return VideoEncoderError {VideoEncoderError::Stage::Finish, m_why};
    }

private:
    QString m_why;
};

// The plugin is opened once and stays loaded: its encoders' code lives in it.
MakeEncoder entryPoint(QString *why)
{
    static QLibrary library;
    static MakeEncoder make = nullptr;
    // Only success is remembered; after a failure the next call tries to load again.
    if (make)
        return make;
    // The path starts from the program's own folder, so the working directory does not matter.
    library.setFileName(QCoreApplication::applicationDirPath()
                        + QStringLiteral("/" BRIMLET_VIDEO_PLUGIN_FROM_BINARY));
    if (!library.load()) {
        *why = QStringLiteral("the video encoder could not be loaded: ") + library.errorString();
        return nullptr;
    }
    make = reinterpret_cast<MakeEncoder>(library.resolve("brimletMakeVideoEncoder"));
    if (!make)
        *why = QStringLiteral("the video encoder could not be loaded: ") + library.errorString();
    return make;
}

} // namespace

std::unique_ptr<VideoEncoder> VideoEncoderPlugin::make(const QStringList &encoderNames)
{
    QString why;
    // The plugin returns a plain pointer made with new, and the unique_ptr takes ownership at
    // once.
    if (MakeEncoder makeEncoder = entryPoint(&why))
        return std::unique_ptr<VideoEncoder>(makeEncoder(&encoderNames));
    return std::make_unique<MissingVideoEncoder>(why);
}
