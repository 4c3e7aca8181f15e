#pragma once

#include "OnboardingDemoStage.h"

#include "Platform/Video/VideoEncoder.h"

#include <QCoroTask>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The developer mode that records the onboarding's demo slides to H.264 videos and then ends
// the program, started by BRIMLET_EXPORT_ONBOARDING_VIDEOS=1 (output folder BRIMLET_EXPORT_DIR).
//
// Each slide's scene is drawn in a window of its own at the moments of the video's frames on
// the scene's own clock, not as real time passes: a recording shows every frame at its exact
// moment, takes only as long as drawing and encoding do, and the same scenes always give the
// same video. Each video is written to a temporary file beside its final name and takes that
// name only once it is complete, so a failed recording leaves the previous video as it was; a
// link at that name is replaced by the video, never written through.
class OnboardingVideoExporter
{
public:
    using Slide = OnboardingDemoStage::Slide;

    static constexpr int FramesPerSecond = 30;
    static constexpr int BitRate = 5'000'000;
    static constexpr int KeyFrameInterval = 30;
    // The scene has been playing this long when the first frame is taken.
    static constexpr std::chrono::seconds Lead {1};
    static constexpr const char *ErrorDomain = "OnboardingVideoExporter";

    // "onboarding-island.raw.mp4", …
    static QString fileName(Slide slide);
    // The number of frame slots the slide's video has (÷ 30 = its length in seconds).
    static int frameCount(Slide slide);
    // The video's length as the "Wrote" line gives it: "12.0".
    static QString lengthText(Slide slide);

    // A recording failed: the codes 1 to 4 of ErrorDomain where the video writer gave no words
    // of its own, else the writer's (or the file's) own description with code 0.
    struct Error
    {
        QString domain;
        int code = 0;
        QString description;

        static Error own(const QString &description) { return {{}, 0, description}; }
        // What the "Failed" line says.
        QString text() const;
    };

    // What one recording draws: the scene, at which size (points), for how many frame slots.
    struct Recording
    {
        QString sceneFile;
        int frameCount = 0;
        QSize sceneSize = OnboardingDemoStage::SlideSize;
    };
    static Recording recordingOf(Slide slide)
    {
        return {OnboardingDemoStage::rootScene(slide), frameCount(slide)};
    }

    using Print = std::function<void(const QString &)>;
    using EncoderFactory = std::function<std::unique_ptr<VideoEncoder>()>;
    // The system's H.264 encoder.
    static EncoderFactory systemEncoder();

    static bool isRequested();

    // Where the videos go: `exportDirectory` (BRIMLET_EXPORT_DIR) unless empty; else the web
    // site's media folder when the current folder holds the site ("Website/public"); else
    // "brimlet-onboarding-videos" in the temporary folder, which has to be the user's alone:
    // another user may have made that name first.
    struct OutputFolder
    {
        QString path;
        bool privateToUser = false;
    };
    static OutputFolder outputFolder(const QString &exportDirectory,
                                     const QString &currentDirectory,
                                     const QString &temporaryDirectory);

    // Records the four slides when requested, printing progress to standard output; the result
    // is the exit status the program ends with: 0, or 1 when a slide failed. Does nothing (and
    // gives 0) when not requested.
    static QCoro::Task<int> exportAllIfRequested();
    // Records `slides` (slide and frame count) into `folder`, which is created as needed; a
    // folder that must be private and is not (a link, another user's) is refused: nothing is
    // recorded and the result is 1.
    static QCoro::Task<int> exportAll(OutputFolder folder,
                                      std::vector<std::pair<Slide, int>> slides,
                                      EncoderFactory encoder, Print print);
    // Records one scene to `path`; prints its "frames written" line when it succeeded.
    static QCoro::Task<std::optional<Error>> record(Recording recording, QString path,
                                                    EncoderFactory encoder, Print print);
};
