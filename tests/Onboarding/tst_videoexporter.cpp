/*
 * Runs the onboarding video exporter for real and judges it by what it leaves on disk, the lines
 * it logs and the error or status it returns. Tests go through record() for a single video, or
 * through exportAll() for a list of slides with frame counts, and awaitTask() turns the resulting
 * coroutine into a plain value. Finished videos are read back with VideoProbe, and folder listings
 * show whether something was left behind. Faults such as a full disk or a missing encoder are set
 * up around the call and undone before the results are checked.
 */
#include "Onboarding/OnboardingVideoExporter.h"

#include "Platform/Video/VideoEncoderPlugin.h"

#include "AwaitTask.h"
#include "UnwritableFolder.h"
#include "VideoProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Declared outside the unnamed namespace on purpose: inside it the name would get internal linkage
// and no longer refer to the function that is linked in.
void brimletImportQmlPlugins();

namespace {

using Slide = OnboardingVideoExporter::Slide;
using Recording = OnboardingVideoExporter::Recording;

// Files of this process can grow to `bytes` and no further while it lives, as on a disk that
// fills up: a longer write fails (SIGXFSZ, which would end the process, is ignored).
class FileSizeLimit
{
public:
    // The order matters: the signal is ignored first, so there is no moment at which the low limit
    // holds and a long write could still end the process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // std::signal returns the handler it replaces, which the destructor puts back.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        // The copy keeps the hard limit as it was. Lowering just the soft one lets an unprivileged
        // process raise it again in the destructor.
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // Undone in reverse: the limit goes up before the signal gets its old handler back, so no
        // write meets the low limit with the default action in force.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    // Both fields hold the state of the whole process from before the constructor, so nested
    // limits must end in the reverse order of their making.
    rlimit m_previous {};
    void (*m_previousHandler)(int) = nullptr;
};

// An encoder that is not there, as on an FFmpeg built without any H.264 encoder.
OnboardingVideoExporter::EncoderFactory missingEncoder()
{
    // The lookup sits inside the returned function, so it happens when the exporter asks for an
    // encoder and the failure comes up in the course of a recording.
    return [] { return VideoEncoderPlugin::make({"brimlet-no-such-encoder"}); };
}

// A file that cannot be opened gives the same empty result as an empty one, so callers compare
// with content that is not empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder's entries, hidden ones (a temporary file left behind) included.
QStringList entries(const QString &folder)
{
    // Sorted by name, so the list can be compared with a fixed one whatever order the files were
    // written in. Subfolders are not listed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class TestVideoExporter : public QObject
{
    Q_OBJECT

private:
    // Records one video and waits for it; an empty optional means success. An empty encoder
    // factory stands for the system's encoder, so a test names one just to make it fail.
    std::optional<OnboardingVideoExporter::Error>
    record(const Recording &recording, const QString &path, QStringList *lines = nullptr,
           OnboardingVideoExporter::EncoderFactory encoder = {})
    {
        return awaitTask(OnboardingVideoExporter::record(
            recording, path, encoder ? encoder : OnboardingVideoExporter::systemEncoder(),
            [lines](const QString &line) {
                // The pointer is captured by value and may be null, in which case the progress
                // lines are dropped.
                if (lines)
                    *lines << line;
            }));
    }

private Q_SLOTS:
    // QtTest runs this slot once, ahead of the first test, so the call is made before a scene is
    // built.
    void initTestCase() { brimletImportQmlPlugins(); }

    // Checks the precedence of the output folder: an export folder that was named wins, then the
    // site's media folder if the current folder holds Website/public, then a folder under the
    // temporary one.
    void slidesAndFolders()
    {
        QCOMPARE(OnboardingVideoExporter::fileName(Slide::Tasks),
                 QStringLiteral("onboarding-tasks.raw.mp4"));
        QCOMPARE(OnboardingVideoExporter::lengthText(Slide::Island), QStringLiteral("12.0"));
        QCOMPARE(OnboardingVideoExporter::lengthText(Slide::Apps), QStringLiteral("32.0"));

        QTemporaryDir current;
        const QString temp = QStringLiteral("/tmp/t");
        // the folder, and whether it has to be the user's alone
        const auto folder = [&](const QString &exportDir) {
            // The current and temporary folders are passed in, so the outcome does not depend on
            // where the test is started.
            const auto chosen
                = OnboardingVideoExporter::outputFolder(exportDir, current.path(), temp);
            return std::pair {chosen.path, chosen.privateToUser};
        };
        QCOMPARE(folder(QStringLiteral("/data/videos")), std::pair(u"/data/videos"_qs, false));
        // The current folder is still empty here, so the choice falls through to the temporary
        // folder, the one case of these that must be private.
        QCOMPARE(folder(QString()), std::pair(u"/tmp/t/brimlet-onboarding-videos"_qs, true));
        // a file named "public" marks the site as well as a folder does
        QVERIFY(QDir(current.path()).mkpath(QStringLiteral("Website")));
        QFile marker(current.filePath(QStringLiteral("Website/public")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        // The same call as before the marker existed, now with another answer: the site's folder
        // is taken and needs no privacy.
        QCOMPARE(folder(QString()),
                 std::pair(current.filePath(u"Website/public/media/onboarding"_qs), false));
        // The named folder still wins although the marker is now there.
        QCOMPARE(folder(QStringLiteral("/data/videos")), std::pair(u"/data/videos"_qs, false));
    }

    // The video has the size, rate and length asked for, and the same scene gives the same
    // pictures again: the frames are drawn at moments of the scene's clock, not as time passes.
    void recordingIsExactAndRepeatable()
    {
        QTemporaryDir folder;
        // 45 is the number of frames: at 30 frames a second the video must last 45 / 30 = 1.5
        // seconds.
        const Recording recording {OnboardingDemoStage::rootScene(Slide::Ask), 45};
        QStringList lines;
        const QString first = folder.filePath(QStringLiteral("first.mp4"));
        const auto error = record(recording, first, &lines);
        // The message may be evaluated on success too, so text() is read only if there is an
        // error.
        QVERIFY2(!error, qPrintable(error ? error->text() : QString()));
        QCOMPARE(lines, QStringList {QStringLiteral("  frames written: 45/45")});
        // The listing includes hidden files, so this also shows that no temporary file outlived
        // the recording.
        QCOMPARE(entries(folder.path()), QStringList {QStringLiteral("first.mp4")});

        const VideoProbe video = VideoProbe::read(first);
        QVERIFY2(video.error.isEmpty(), qPrintable(video.error));
        QCOMPARE(video.codec, QStringLiteral("h264"));
        QVERIFY2(video.profile.contains(QStringLiteral("Baseline")), qPrintable(video.profile));
        QCOMPARE(video.size, QSize(960, 620));
        QCOMPARE(video.framesPerSecond, 30.0);
        QCOMPARE(video.seconds, 1.5);
        QCOMPARE(video.frameDigests.size(), 45);
        // the scene moves: the question is being typed
        QVERIFY(video.frameDigests.first() != video.frameDigests.last());

        // Digests of the pictures are compared, not the bytes of the files, so the containers may
        // differ as long as all 45 frames are the same in the same order.
        const QString second = folder.filePath(QStringLiteral("second.mp4"));
        QVERIFY(!record(recording, second));
        QCOMPARE(VideoProbe::read(second).frameDigests, video.frameDigests);
    }

    // Runs the whole export into a folder that already holds something under one of the names, and
    // pins the log line by line.
    void exportWritesEverySlideAndReplacesOldVideos()
    {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("media/onboarding"));
        QVERIFY(QDir().mkpath(folder));
        const QString oldAsk = QDir(folder).filePath(QStringLiteral("onboarding-ask.raw.mp4"));
        QFile old(oldAsk);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Plain text, not a video, so reading frames from this path later proves that the file was
        // replaced.
        old.write("an older video");
        old.close();

        QStringList lines;
        // Three frames a slide keep the run short; the list keeps the order of
        // OnboardingDemoStage::Slides, which the log then follows.
        std::vector<std::pair<Slide, int>> slides;
        for (const Slide slide : OnboardingDemoStage::Slides)
            slides.emplace_back(slide, 3);
        const int status = awaitTask(OnboardingVideoExporter::exportAll(
            {folder}, slides, OnboardingVideoExporter::systemEncoder(),
            [&](const QString &line) { lines << line; }));

        QCOMPARE(status, 0);
        // Ten lines: a heading, two for each of the four slides, and a closing one. The seconds
        // are the slide's nominal length, not that of the file: three frames last 0.1 seconds, yet
        // the island line says 12.0s.
        QCOMPARE(lines,
                 QStringList({
                     "OnboardingVideoExporter → " + folder + " (demo-clock capture, square)",
                     "  frames written: 3/3",
                     "Wrote onboarding-island.raw.mp4 (12.0s wall)",
                     "  frames written: 3/3",
                     "Wrote onboarding-ask.raw.mp4 (18.0s wall)",
                     "  frames written: 3/3",
                     "Wrote onboarding-tasks.raw.mp4 (16.0s wall)",
                     "  frames written: 3/3",
                     "Wrote onboarding-apps.raw.mp4 (32.0s wall)",
                     "OnboardingVideoExporter done",
                 }));
        // In order of name, unlike the log, because entries() sorts.
        QCOMPARE(entries(folder),
                 QStringList({"onboarding-apps.raw.mp4", "onboarding-ask.raw.mp4",
                              "onboarding-island.raw.mp4", "onboarding-tasks.raw.mp4"}));
        QCOMPARE(VideoProbe::read(oldAsk).frameDigests.size(), 3);
    }

    // A link at a video's name is replaced by the video: the file it pointed to keeps its
    // content, and a dangling link makes nothing where it points.
    void linksAtTheVideoNamesAreReplaced()
    {
        QTemporaryDir root;
        const QDir dir(root.path());
        QVERIFY(dir.mkpath(u"videos"_qs));
        const QString victim = dir.filePath(u"precious.txt"_qs);
        QFile precious(victim);
        QVERIFY(precious.open(QIODevice::WriteOnly));
        precious.write("keep me");
        precious.close();
        const QString island = dir.filePath(u"videos/onboarding-island.raw.mp4"_qs);
        const QString apps = dir.filePath(u"videos/onboarding-apps.raw.mp4"_qs);
        // QFile::link takes the target first and the link's own name second. This link leads to an
        // existing file, which a write through the link would overwrite.
        QVERIFY(QFile::link(victim, island));
        // Nothing exists at this target; opening the link for writing would create it, which the
        // check for elsewhere.mp4 below would catch.
        QVERIFY(QFile::link(dir.filePath(u"elsewhere.mp4"_qs), apps));

        const int status = awaitTask(OnboardingVideoExporter::exportAll(
            {dir.filePath(u"videos"_qs)}, {{Slide::Island, 2}, {Slide::Apps, 2}},
            OnboardingVideoExporter::systemEncoder(), [](const QString &) {}));
        QCOMPARE(status, 0);
        QCOMPARE(readAll(victim), QByteArray("keep me"));
        QVERIFY(!QFileInfo::exists(dir.filePath(u"elsewhere.mp4"_qs)));
        for (const QString &video : {island, apps}) {
            // Without this check a video written through the link would still read back correctly,
            // since reading follows links.
            QVERIFY2(!QFileInfo(video).isSymLink(), qPrintable(video));
            QCOMPARE(VideoProbe::read(video).frameDigests.size(), 2);
        }
    }

    // The default folder lies in the temporary folder every user can write to: it is made the
    // user's alone, and one that is not theirs to make so is refused with nothing written.
    void defaultFolderIsTheUsersAlone_data()
    {
        QTest::addColumn<QString>("found"); // what stands at the folder's name beforehand
        // The reason expected in the log; an empty one means that the export must succeed.
        QTest::addColumn<QString>("refusal");

        QTest::newRow("nothing") << "nothing"
                                 << "";
        QTest::newRow("the user's own, open to others") << "open"
                                                        << "";
        QTest::newRow("a link to another folder") << "link"
                                                  << "it is a symbolic link";
        QTest::newRow("a file") << "file"
                                << "it is not a folder";
        QTest::newRow("another user's folder") << "foreign"
                                               << "it belongs to another user";
    }

    // Prepares what stands at the default folder's name, exports one frame there, and then checks
    // either the folder's mode or the refusal. The row "nothing" matches no branch, so there the
    // exporter has to make the folder itself.
    void defaultFolderIsTheUsersAlone()
    {
        QFETCH(QString, found);
        QFETCH(QString, refusal);
        QTemporaryDir temp;
        const QString folder = temp.filePath(u"brimlet-onboarding-videos"_qs);
        const QString other = temp.filePath(u"theirs"_qs);
        QVERIFY(QDir().mkpath(other));
        if (found == u"open"_qs) {
            QVERIFY(QDir().mkpath(folder));
            // This gives mode 0705: all rights for the owner, none for the group, reading and
            // entering for others. The export has to tighten it to 0700.
            QVERIFY(QFile::setPermissions(folder,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                              | QFile::ReadOther | QFile::ExeOther));
        } else if (found == u"link"_qs) {
            QVERIFY(QFile::link(other, folder));
        } else if (found == u"file"_qs) {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (found == u"foreign"_qs) {
            // Giving a folder away takes root's rights, so this row is skipped for an ordinary
            // user.
            if (geteuid() != 0)
                QSKIP("only root can make a folder another user owns");
            QVERIFY(QDir().mkpath(folder));
            // The process runs as user 0 here, so with this id the folder belongs to somebody
            // else.
            QVERIFY(chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
        }

        // With no export folder named and no Website/public in the current folder, the choice
        // falls to the temporary folder, and the resulting path equals the one prepared above.
        const auto chosen = OnboardingVideoExporter::outputFolder({}, temp.path(), temp.path());
        QStringList lines;
        const int status = awaitTask(OnboardingVideoExporter::exportAll(
            chosen, {{Slide::Island, 1}}, OnboardingVideoExporter::systemEncoder(),
            [&](const QString &line) { lines << line; }));
        if (refusal.isEmpty()) {
            QCOMPARE(status, 0);
            struct stat made = {};
            // lstat does not follow links, so a link to a folder would fail the next check instead
            // of passing for one.
            QCOMPARE(lstat(QFile::encodeName(folder).constData(), &made), 0);
            QVERIFY(S_ISDIR(made.st_mode));
            // The mask drops the file type and keeps the permission, setuid, setgid and sticky
            // bits, so a stray special bit fails the test too.
            QCOMPARE(made.st_mode & 07777, 0700u);
            QCOMPARE(entries(folder), QStringList {u"onboarding-island.raw.mp4"_qs});
            return;
        }
        QCOMPARE(status, 1);
        // The refusal is the whole log: neither the heading nor a line for the slide appears, so
        // the check comes before the work on the slides.
        QCOMPARE(
            lines,
            QStringList {u"OnboardingVideoExporter: will not write into %1: %2. Set "
                         "BRIMLET_EXPORT_DIR to a folder of your own."_qs.arg(folder, refusal)});
        // In the link row this is the folder the link leads to; a file here would mean that the
        // link was followed.
        QVERIFY(entries(other).isEmpty());
        // Root could have written here in spite of the owner, so an empty folder shows a
        // deliberate refusal and not a lack of rights.
        if (found == u"foreign"_qs)
            QVERIFY(entries(folder).isEmpty());
    }

    void exportIntoAFolderThatCannotBeMadeFailsEverySlide()
    {
        QTemporaryDir root;
        // a file stands where the folder would go
        const QString blocker = root.filePath(QStringLiteral("videos"));
        // A path below a plain file cannot be created, whatever the user's rights, so this works
        // for root as well.
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QStringList lines;
        const int status = awaitTask(OnboardingVideoExporter::exportAll(
            {blocker + QStringLiteral("/onboarding")}, {{Slide::Island, 3}, {Slide::Apps, 3}},
            OnboardingVideoExporter::systemEncoder(), [&](const QString &line) { lines << line; }));
        QCOMPARE(status, 1);
        // Heading, one failure for each of the two slides, closing line. The size is checked first
        // because a failed QCOMPARE leaves the test before the indexing below.
        QCOMPARE(lines.size(), 4);
        // The first failure does not stop the run: the second slide is still tried and reported,
        // and the status covers both.
        QVERIFY2(lines[1].startsWith(QStringLiteral("Failed island: cannot create ")),
                 qPrintable(lines[1]));
        QVERIFY2(lines[2].startsWith(QStringLiteral("Failed apps: cannot create ")),
                 qPrintable(lines[2]));
        QCOMPARE(lines[3], QStringLiteral("OnboardingVideoExporter done"));
    }

    // However a recording fails, nothing is left under the video's name but the old video, and
    // no temporary file is left beside it.
    void failedRecordingKeepsTheOldVideo_data()
    {
        QTest::addColumn<QString>("fault");
        // The start of the error text, not all of it, since the rest may name paths or system
        // messages.
        QTest::addColumn<QString>("expected");

        QTest::newRow("read-only folder") << "read-only"
                                          << "cannot ";
        QTest::newRow("disk fills up") << "full"
                                       << "cannot write ";
        QTest::newRow("scene without frames") << "no frames"
                                              << "no frames captured";
        QTest::newRow("no H.264 encoder")
            << "no encoder"
            << "OnboardingVideoExporter error 2: Cannot add writer input: no H.264 encoder";
        QTest::newRow("scene that does not build") << "no scene"
                                                   << "cannot build the scene: ";
    }
    // Puts an old video in place, arranges one fault, records over it and expects an error with
    // the old bytes intact.
    void failedRecordingKeepsTheOldVideo()
    {
        QFETCH(QString, fault);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("onboarding-island.raw.mp4"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the video of an earlier run");
        old.close();

        Recording recording {OnboardingDemoStage::rootScene(Slide::Island), 30};
        // Stays empty except in the encoder row, and record() then takes the system's encoder.
        OnboardingVideoExporter::EncoderFactory encoder;
        // The guards are held by pointer so that they outlive the branch that makes them and can
        // be released before the checks. Being declared after the folder, they also end before it
        // is deleted.
        std::unique_ptr<UnwritableFolder> readOnly;
        std::unique_ptr<FileSizeLimit> full;
        if (fault == QLatin1String("read-only"))
            readOnly = std::make_unique<UnwritableFolder>(folder.path());
        else if (fault == QLatin1String("full"))
            full = std::make_unique<FileSizeLimit>(20'000);
        else if (fault == QLatin1String("no frames"))
            recording.sceneSize = QSize(1, 1);
        else if (fault == QLatin1String("no encoder"))
            encoder = missingEncoder();
        else if (fault == QLatin1String("no scene"))
            recording.sceneFile = QStringLiteral("OnboardingNoSuchDemo.qml");

        QStringList lines;
        const auto error = record(recording, path, &lines, encoder);
        // Both faults end before anything is checked: the size limit holds for the whole process,
        // the test's own output included, and the folder gets its rights back while it still
        // exists.
        full.reset();
        readOnly.reset();

        // Must come before error->text(), which needs a value to be there.
        QVERIFY(error);
        QFETCH(QString, expected);
        QVERIFY2(error->text().startsWith(expected), qPrintable(error->text()));
        // The line with the frame count is a sign of success, so none may appear, not even when
        // the writing itself fails.
        QVERIFY(lines.isEmpty());
        QCOMPARE(readAll(path), QByteArray("the video of an earlier run"));
        QCOMPARE(entries(folder.path()), QStringList {QStringLiteral("onboarding-island.raw.mp4")});
    }
};

// The recordings draw scenes, so this test gets an application object with a GUI, unlike the
// guiless tests.
QTEST_MAIN(TestVideoExporter)
#include "tst_videoexporter.moc"
