/*
 * Draws demo scenes frame by frame at computed times and encodes each one to its own MP4.
 * exportAllIfRequested() chooses the folder and the slides, exportAll() records them one after
 * another, and record() produces a single file. A failure comes back from record() as an Error;
 * exportAll() prints it, goes on with the next slide and ends with status 1. Within record() the
 * order is fixed: start the encoder, append the frames, finish, close the file and only then
 * commit it to its final name.
 */
#include "OnboardingVideoExporter.h"

#include "Kit/DemoScene.h"
#include "Kit/DemoSceneRenderer.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Process/Environment.h"
#include "Platform/Video/VideoEncoderPlugin.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QQuickWindow>

namespace {

using Slide = OnboardingVideoExporter::Slide;
using Error = OnboardingVideoExporter::Error;

// The encoder is started with this size whatever a Recording's sceneSize says; the two agree
// because sceneSize defaults to the same SlideSize.
constexpr QSize VideoSize = OnboardingDemoStage::SlideSize;
// where the capture window goes, as far as a window system shows it at all
constexpr QPoint CapturePosition {80, 80};
constexpr std::int64_t MicrosecondsPerSecond = 1'000'000;

// The moment of frame `index` on the scene's clock, to the nearest microsecond.
DemoTime frameTime(int index)
{
    const std::int64_t fps = OnboardingVideoExporter::FramesPerSecond;
    // Adding half of fps before the integer division rounds to nearest instead of down: index 2
    // gives (2,000,000 + 15) / 30 = 66,667 µs, so with the one-second lead that frame is taken at
    // 1.066667 s. The 64-bit product also leaves room for long recordings; 32 bits would overflow
    // from index 2148.
    return std::chrono::duration_cast<DemoTime>(OnboardingVideoExporter::Lead)
        + DemoTime((std::int64_t(index) * MicrosecondsPerSecond + fps / 2) / fps);
}

// The scene at `time`, or nothing when its window has no area to draw.
QImage snapshot(DemoSceneRenderer &renderer, DemoTime time)
{
    const QQuickWindow *window = renderer.window();
    // A window one pixel wide or high counts as empty too. The null image tells record() to skip
    // this slot.
    if (window->width() <= 1 || window->height() <= 1)
        return {};
    return renderer.renderAt(time);
}

// The encoder's failure as the exporter reports it: in the encoder's own words where it gave
// any, else as the code of the stage that failed.
Error errorFrom(const VideoEncoderError &error)
{
    const auto coded = [&](int code, const QString &description = {}) {
        return Error {QString::fromLatin1(OnboardingVideoExporter::ErrorDomain), code, description};
    };
    // A missing encoder keeps code 2 even when the encoder gave a message, which is appended to
    // the fixed text. The other stages use a code only when there is no message; otherwise the
    // message stands alone with code 0.
    switch (error.stage) {
    case VideoEncoderError::Stage::NoEncoder:
        return coded(
            2,
            QStringLiteral("Cannot add writer input")
                + (error.message.isEmpty() ? QString() : QStringLiteral(": ") + error.message));
    case VideoEncoderError::Stage::Start:
        return error.message.isEmpty() ? coded(3) : Error::own(error.message);
    case VideoEncoderError::Stage::Append:
        return error.message.isEmpty() ? coded(4) : Error::own(error.message);
    case VideoEncoderError::Stage::Finish:
        return error.message.isEmpty() ? coded(1) : Error::own(error.message);
    }
    return coded(1);
}

} // namespace

QString OnboardingVideoExporter::Error::text() const
{
    // Code 0 marks an error made by own(), whose description is already the whole message. Any
    // other code is printed with its domain, as in "OnboardingVideoExporter error 3".
    if (code == 0)
        return description;
    const QString coded = QStringLiteral("%1 error %2").arg(domain).arg(code);
    return description.isEmpty() ? coded : coded + QStringLiteral(": ") + description;
}

QString OnboardingVideoExporter::fileName(Slide slide)
{
    return QStringLiteral("onboarding-") + OnboardingDemoStage::slideName(slide)
        + QStringLiteral(".raw.mp4");
}

int OnboardingVideoExporter::frameCount(Slide slide)
{
    // At 30 frames a second these come to 12, 18, 16 and 32 seconds.
    switch (slide) {
    case Slide::Island:
        return 360;
    case Slide::Ask:
        return 540;
    case Slide::Tasks:
        return 480;
    case Slide::Apps:
        return 960;
    }
    return 0;
}

QString OnboardingVideoExporter::lengthText(Slide slide)
{
    // Multiplying before dividing keeps the tenth in integer arithmetic, and further digits are
    // cut off: 360 frames give 3600 / 30 = 120, printed as "12.0".
    const int tenths = frameCount(slide) * 10 / FramesPerSecond;
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

OnboardingVideoExporter::EncoderFactory OnboardingVideoExporter::systemEncoder()
{
    // The encoder is made when record() calls the factory, so each recording gets a fresh one.
    return [] { return VideoEncoderPlugin::make(); };
}

bool OnboardingVideoExporter::isRequested()
{
    return Environment::isSwitchOn("BRIMLET_EXPORT_ONBOARDING_VIDEOS");
}

OnboardingVideoExporter::OutputFolder
OnboardingVideoExporter::outputFolder(const QString &exportDirectory,
                                      const QString &currentDirectory,
                                      const QString &temporaryDirectory)
{
    if (!exportDirectory.isEmpty())
        return {exportDirectory};
    const QDir current(currentDirectory);
    // any item there counts, a file or a dangling link included
    const QFileInfo site(current.filePath(QStringLiteral("Website/public")));
    // exists() follows links and is false when the target is missing, hence the separate question
    // for a link.
    if (site.exists() || site.isSymLink())
        return {current.filePath(QStringLiteral("Website/public/media/onboarding"))};
    return {QDir(temporaryDirectory).filePath(QStringLiteral("brimlet-onboarding-videos")), true};
}

QCoro::Task<int> OnboardingVideoExporter::exportAllIfRequested()
{
    if (!isRequested())
        co_return 0;
    const OutputFolder folder = outputFolder(qEnvironmentVariable("BRIMLET_EXPORT_DIR"),
                                             QDir::currentPath(), QDir::tempPath());
    std::vector<std::pair<Slide, int>> slides;
    for (const Slide slide : OnboardingDemoStage::Slides)
        slides.emplace_back(slide, frameCount(slide));
    co_return co_await exportAll(folder, std::move(slides), systemEncoder(),
                                 &OnboardingDemoStage::printLine);
}

// The parameters are taken by value because a coroutine can be suspended after its caller's
// temporaries are gone; references to them would dangle.
QCoro::Task<int> OnboardingVideoExporter::exportAll(OutputFolder folder,
                                                    std::vector<std::pair<Slide, int>> slides,
                                                    EncoderFactory encoder, Print print)
{
    if (folder.privateToUser) {
        if (const auto made = AtomicFile::ensureOwnPrivateDirectory(folder.path); !made) {
            print(QStringLiteral("OnboardingVideoExporter: will not write into %1: %2. Set "
                                 "BRIMLET_EXPORT_DIR to a folder of your own.")
                      .arg(folder.path, made.error));
            co_return 1;
        }
    } else {
        // A folder that cannot be made shows as each slide failing to create its file.
        QDir().mkpath(folder.path);
    }
    // Made absolute once, so a relative folder is printed in full and the file paths no longer
    // depend on the current directory.
    const QDir output(QFileInfo(folder.path).absoluteFilePath());
    print(QStringLiteral("OnboardingVideoExporter → %1 (demo-clock capture, square)")
              .arg(output.path()));
    bool failed = false;
    for (const auto &[slide, frames] : slides) {
        const std::optional<Error> error
            = co_await record({OnboardingDemoStage::rootScene(slide), frames},
                              output.filePath(fileName(slide)), encoder, print);
        if (error) {
            failed = true;
            print(QStringLiteral("Failed %1: %2")
                      .arg(OnboardingDemoStage::slideName(slide), error->text()));
        } else {
            print(QStringLiteral("Wrote %1 (%2s wall)").arg(fileName(slide), lengthText(slide)));
        }
    }
    print(QStringLiteral("OnboardingVideoExporter done"));
    co_return failed ? 1 : 0;
}

QCoro::Task<std::optional<Error>> OnboardingVideoExporter::record(Recording recording, QString path,
                                                                  EncoderFactory encoder,
                                                                  Print print)
{
    // The window, the file and the encoder belong to this recording alone and go with it on
    // every path; the temporary file is removed unless it was saved.
    DemoSceneRenderer renderer(recording.sceneFile, recording.sceneSize, CapturePosition);
    if (!renderer.scene())
        co_return Error::own(QStringLiteral("cannot build the scene: %1").arg(renderer.error()));
    if (!renderer.show())
        co_return Error::own(QStringLiteral("the scene's window did not come on screen"));

    // a video is no secret: it gets the usual permissions
    AtomicFile::StagedWrite staged(path, AtomicFile::Privacy::Shared, AtomicFile::Links::Replace);
    // Declared after the staged write and before the encoder: locals are destroyed in reverse
    // order, so on an early return the encoder goes before the file it points to.
    QFile file;
    // The descriptor stays owned by the staged write, which DontCloseHandle ensures when the QFile
    // closes. The descriptor is tested first, so the message below comes from whichever of the two
    // steps failed.
    if (staged.fd() < 0
        || !file.open(staged.fd(), QIODevice::WriteOnly | QIODevice::Unbuffered,
                      QFileDevice::DontCloseHandle))
        co_return Error::own(QStringLiteral("cannot create %1: %2")
                                 .arg(path, staged.fd() < 0 ? staged.error() : file.errorString()));
    const std::unique_ptr<VideoEncoder> video = encoder();
    if (auto error = video->start(&file, {VideoSize, FramesPerSecond, BitRate, KeyFrameInterval}))
        co_return errorFrom(*error);

    int appended = 0;
    for (int i = 0; i < recording.frameCount; ++i) {
        // the event loop turns between frames: the program answers (and can be quit) throughout
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        const QImage frame = snapshot(renderer, frameTime(i));
        if (frame.isNull())
            continue; // a gap in the video, and one frame fewer written
        // The slot number is passed, not the count of frames appended, so frames after a gap keep
        // their own moment: if slot 5 is skipped, the next frame still goes in as 6.
        if (auto error = video->append(frame, i))
            co_return errorFrom(*error);
        ++appended;
    }
    // Returning here or on any earlier error leaves the staged file uncommitted, so nothing
    // appears under the final name.
    if (appended == 0)
        co_return Error::own(QStringLiteral("no frames captured"));
    // The encoder was given a pointer to the file, so it has to finish while the file is still
    // open.
    if (auto error = video->finish())
        co_return errorFrom(*error);
    file.close();
    if (const AtomicFile::WriteResult saved = staged.commit(); !saved)
        co_return Error::own(QStringLiteral("cannot save %1: %2").arg(path, saved.error));
    print(QStringLiteral("  frames written: %1/%2").arg(appended).arg(recording.frameCount));
    co_return std::nullopt;
}
