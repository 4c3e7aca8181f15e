#include "Onboarding/Kit/DemoSceneRenderer.h"
#include "Onboarding/Scenes/OnboardingAppsDemoModel.h"
#include "Onboarding/Scenes/OnboardingAskDemoModel.h"
#include "Onboarding/Scenes/OnboardingIslandDemoModel.h"
#include "Onboarding/Scenes/OnboardingSettingsDemoModel.h"
#include "Onboarding/Scenes/OnboardingTasksDemoModel.h"
#include "Onboarding/Scenes/OnboardingWidgetTexts.h"

#include "FakeClock.h"
#include "Screenshot.h"

#include <QCryptographicHash>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>

void brimletImportQmlPlugins();

namespace {

DemoTime at(double seconds)
{
    return DemoTime(std::int64_t(std::llround(seconds * 1e6)));
}

// The onboarding card's desktop; the demo stage's is 960 × 620.
const QSize CardSize(488, 380);

bool isBlack(QRgb pixel)
{
    return qRed(pixel) < 8 && qGreen(pixel) < 8 && qBlue(pixel) < 8;
}

// The width of the island's black body on row `y` around the centre of `image`.
int blackRun(const QImage &image, int y)
{
    const int centre = image.width() / 2;
    if (!isBlack(image.pixel(centre, y)))
        return 0;
    int left = centre;
    while (left > 0 && isBlack(image.pixel(left - 1, y)))
        --left;
    int right = centre;
    while (right + 1 < image.width() && isBlack(image.pixel(right + 1, y)))
        ++right;
    return right - left + 1;
}

// The height of the island's black body down the middle of `image`.
int blackDepth(const QImage &image)
{
    const int centre = image.width() / 2;
    int y = 0;
    while (y < image.height() && isBlack(image.pixel(centre, y)))
        ++y;
    return y;
}

template<typename Model> Model *modelOf(DemoSceneRenderer &renderer)
{
    return qobject_cast<Model *>(renderer.scene());
}

} // namespace

class TestDemoScenes : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DemoSceneRenderer> open(const QString &file, QSize size = CardSize)
    {
        auto renderer = std::make_unique<DemoSceneRenderer>(file, size);
        if (!renderer->error().isEmpty())
            qWarning("%s", qPrintable(renderer->error()));
        if (!renderer->scene() || !renderer->show())
            return nullptr;
        return renderer;
    }

private Q_SLOTS:
    void initTestCase() { brimletImportQmlPlugins(); }

    // every property a scene's view reads exists, and no view reaches for the network
    void init() { QTest::failOnWarning(QRegularExpression(u"qrc:/Brimlet/|QNetwork"_qs)); }

    void islandScene()
    {
        const auto renderer = open(u"OnboardingIslandDemo.qml"_qs);
        QVERIFY(renderer);
        auto *model = modelOf<OnboardingIslandDemoModel>(*renderer);
        using Phase = OnboardingIslandDemoModel::Phase;

        QImage image = renderer->renderAt(at(0.6));
        QVERIFY(saveScreenshot(image, u"scene-island-0.6s.png"_qs));
        QCOMPARE(model->phase(), Phase::Idle);
        QCOMPARE(model->keyHintOpacity(), 0.0);
        QCOMPARE(blackDepth(image), 32);
        QCOMPARE(blackRun(image, 12), 160); // the body between the 6-point flares

        image = renderer->renderAt(at(2.0)); // the hint since 1.2 s
        QVERIFY(saveScreenshot(image, u"scene-island-2.0s-hint.png"_qs));
        QCOMPARE(model->phase(), Phase::Hint);
        QCOMPARE(model->keyHintOpacity(), 1.0);
        QCOMPARE(model->keyHintScale(), 1.0);
        QCOMPARE(model->keyHintOffset(), 0.0);
        QCOMPARE(blackDepth(image), 32); // the closed island keeps its size

        image = renderer->renderAt(at(2.9)); // opening since 2.6 s
        QVERIFY(saveScreenshot(image, u"scene-island-2.9s-opening.png"_qs));
        QVERIFY(model->islandWidth() > 172 && model->islandWidth() < 358);
        QVERIFY(model->keyHintOpacity() > 0 && model->keyHintOpacity() < 1);

        image = renderer->renderAt(at(4.0));
        QVERIFY(saveScreenshot(image, u"scene-island-4.0s-open.png"_qs));
        QCOMPARE(model->phase(), Phase::Expanded);
        QCOMPARE(model->islandWidth(), 358.0);
        QCOMPARE(model->islandHeight(), 88.0);
        QCOMPARE(model->chromeOpacity(), 1.0);
        QCOMPARE(blackRun(image, 30), 320); // below the wing bar's icons
        QVERIFY(!model->caretOn()); // toggled at 2.98, 3.36 and 3.74 s
        renderer->renderAt(at(4.2));
        QVERIFY(model->caretOn());

        // twelve toggles later the island closes with the caret on, and the turn repeats
        renderer->renderAt(at(7.16));
        QCOMPARE(model->phase(), Phase::Idle);
        QVERIFY(model->caretOn());
        image = renderer->renderAt(at(8.06 + 1.3));
        QCOMPARE(model->phase(), Phase::Hint);
        QCOMPARE(blackDepth(image), 32);
    }

    void askScene()
    {
        const auto renderer = open(u"OnboardingAskDemo.qml"_qs);
        QVERIFY(renderer);
        auto *model = modelOf<OnboardingAskDemoModel>(*renderer);
        using Phase = OnboardingAskDemoModel::Phase;

        renderer->renderAt(at(0.3));
        QCOMPARE(model->phase(), Phase::Idle);
        QVERIFY(model->typed().isEmpty());
        QCOMPARE(model->islandWidth(), 358.0);
        QCOMPARE(model->islandHeight(), 88.0);

        QImage image = renderer->renderAt(at(0.79)); // six characters from 0.6 s on
        QVERIFY(saveScreenshot(image, u"scene-ask-typing.png"_qs));
        QCOMPARE(model->phase(), Phase::Typing);
        QCOMPARE(model->typed(), u"Weathe"_qs);

        image = renderer->renderAt(at(2.9)); // thinking from 2.216 s
        QVERIFY(saveScreenshot(image, u"scene-ask-thinking.png"_qs));
        QCOMPARE(model->phase(), Phase::Thinking);
        QCOMPARE(model->typed(), u"Weather in Lisbon this weekend?"_qs);
        QVERIFY(std::abs(model->spinnerPresence() - 1)
                < 0.01); // springs in, with a little overshoot

        // each question, answered: 6.5 s plus 36 ms a character each
        const QList<int> heights {318, 268, 278, 368, 292};
        const QStringList names {u"weather"_qs, u"equity"_qs, u"wiki"_qs, u"sports"_qs,
                                 u"guides"_qs};
        double start = 0;
        for (int i = 0; i < 5; ++i) {
            const int characters = int(OnboardingAskCase::at(i).questionText.size());
            const double answer = start + 0.6 + 0.036 * characters + 0.5 + 0.9;
            renderer->renderAt(at(answer - 0.01));
            QCOMPARE(model->phase(), Phase::Thinking);
            image = renderer->renderAt(at(answer + 1.5));
            QVERIFY(saveScreenshot(image, u"scene-ask-answer-%1.png"_qs.arg(names[i])));
            QCOMPARE(model->phase(), Phase::Answer);
            QCOMPARE(model->caseIndex(), i);
            QCOMPARE(model->islandWidth(), 438.0);
            QCOMPARE(model->islandHeight(), double(heights[i]));
            QCOMPARE(blackRun(image, 30), 400);
            QCOMPARE(model->answerQuestion(), OnboardingAskCase::at(i).questionText);
            QVERIFY(model->answerIsStyled());
            QCOMPARE(model->widget().isEmpty(), i >= 2); // the real cards: weather and equity
            start += 6.5 + 0.036 * characters;
        }
        QVERIFY(std::abs(start - 37.072) < 1e-9);
        // the loop starts over with the first question
        renderer->renderAt(at(start + 0.3));
        QCOMPARE(model->caseIndex(), 0);
        QCOMPARE(model->phase(), Phase::Idle);
        QVERIFY(model->typed().isEmpty());
    }

    void answerTextIsStyledMarkdown()
    {
        OnboardingAskDemoModel model;
        QCOMPARE(model.answerText(),
                 u"Lisbon looks great this weekend — mild and sunny around <b>22°C</b>. Pack a "
                 "light jacket for evenings by the river. More tips on <a "
                 "href=\"https://www.visitportugal.com/en\">Visit Portugal</a>."_qs);
    }

    void tasksScene()
    {
        const auto renderer = open(u"OnboardingTasksDemo.qml"_qs);
        QVERIFY(renderer);
        auto *model = modelOf<OnboardingTasksDemoModel>(*renderer);
        using Phase = OnboardingTasksDemoModel::Phase;
        using Chip = OnboardingTasksDemoModel::Chip;
        const auto listed = [&] {
            QList<int> rows;
            const QList<double> presence = model->rowPresence();
            for (int i = 0; i < presence.size(); ++i)
                if (presence[i] == 1.0)
                    rows << i;
            return rows;
        };

        QImage image = renderer->renderAt(at(1.0));
        QVERIFY(saveScreenshot(image, u"scene-tasks-listening.png"_qs));
        QCOMPARE(model->phase(), Phase::Recording);
        QVERIFY(model->transcript().isEmpty());
        QCOMPARE(blackRun(image, 30), 360);

        image = renderer->renderAt(at(3.0));
        QVERIFY(saveScreenshot(image, u"scene-tasks-speaking.png"_qs));
        QVERIFY(model->micOpacity() < 1 || model->micScale() < 1); // the pulse
        QVERIFY(OnboardingTasksDemoModel::Utterance.startsWith(model->transcript()));

        image = renderer->renderAt(at(5.0));
        QVERIFY(saveScreenshot(image, u"scene-tasks-processing.png"_qs));
        QCOMPARE(model->phase(), Phase::Processing);
        QCOMPARE(model->transcript(), OnboardingTasksDemoModel::Utterance);
        QCOMPARE(model->micOpacity(), 1.0);

        image = renderer->renderAt(at(7.5));
        QVERIFY(saveScreenshot(image, u"scene-tasks-all.png"_qs));
        QCOMPARE(model->phase(), Phase::Tasks);
        QCOMPARE(model->islandHeight(), 292.0);
        QCOMPARE(listed(), (QList<int> {0, 1, 2}));

        image = renderer->renderAt(at(9.5));
        QVERIFY(saveScreenshot(image, u"scene-tasks-home.png"_qs));
        QCOMPARE(model->selectedChip(), Chip::Home);
        QCOMPARE(listed(), (QList<int> {0, 2}));
        image = renderer->renderAt(at(11.0));
        QVERIFY(saveScreenshot(image, u"scene-tasks-work.png"_qs));
        QCOMPARE(model->selectedChip(), Chip::Work);
        QCOMPARE(listed(), QList<int> {1});
        renderer->renderAt(at(12.5));
        QCOMPARE(listed(), (QList<int> {0, 1, 2}));
        renderer->renderAt(at(13.342 + 0.6));
        QCOMPARE(model->phase(), Phase::AskIdle);
        QVERIFY(model->transcript().isEmpty());
    }

    void tasksFilter()
    {
        using Chip = OnboardingTasksDemoModel::Chip;
        const auto titles = [](Chip chip) {
            QStringList list;
            for (const auto &task : OnboardingTasksDemoModel::filteredTasks(chip))
                list << task.title;
            return list;
        };
        QCOMPARE(titles(Chip::All),
                 (QStringList {u"Buy milk"_qs, u"Send the report"_qs, u"Call dentist"_qs}));
        QCOMPARE(titles(Chip::Home), (QStringList {u"Buy milk"_qs, u"Call dentist"_qs}));
        QCOMPARE(titles(Chip::Work), QStringList {u"Send the report"_qs});
        QCOMPARE(OnboardingTasksDemoModel::chipFromLabel(u"Work"_qs), Chip::Work);
        QVERIFY(!OnboardingTasksDemoModel::chipFromLabel(u"work"_qs));
        QCOMPARE(OnboardingTasksDemoModel::Utterance.size(), 72);
    }

    void appsScene()
    {
        const auto renderer = open(u"OnboardingAppsDemo.qml"_qs);
        QVERIFY(renderer);
        auto *model = modelOf<OnboardingAppsDemoModel>(*renderer);
        using Phase = OnboardingAppsDemoModel::Phase;

        renderer->renderAt(at(0.5));
        QCOMPARE(model->phase(), Phase::Claude);
        QCOMPARE(model->userBubblePresence(), 0.0);
        QImage image = renderer->renderAt(at(2.0));
        QVERIFY(saveScreenshot(image, u"scene-apps-prompt.png"_qs));
        QCOMPARE(model->userBubblePresence(), 1.0);
        image = renderer->renderAt(at(5.0));
        QVERIFY(saveScreenshot(image, u"scene-apps-building.png"_qs));
        QCOMPARE(model->loaderPresence(), 1.0);
        image = renderer->renderAt(at(8.0));
        QVERIFY(saveScreenshot(image, u"scene-apps-reply.png"_qs));
        QCOMPARE(model->loaderPresence(), 0.0);
        QCOMPARE(model->replyPresence(), 1.0);

        image = renderer->renderAt(at(11.4)); // Install pressed from 11.2 s
        QVERIFY(saveScreenshot(image, u"scene-apps-install.png"_qs));
        QCOMPARE(model->phase(), Phase::Install);
        QVERIFY(model->installPressed());
        QCOMPARE(model->islandHeight(), 228.0);
        QCOMPARE(blackRun(image, 30), 400);

        image = renderer->renderAt(at(13.0));
        QVERIFY(saveScreenshot(image, u"scene-apps-timer.png"_qs));
        QCOMPARE(model->phase(), Phase::Interactive);
        QCOMPARE(model->timerSeconds(), 1978); // 33:00 less the ticks at 12.5 and 12.95 s
        renderer->renderAt(at(14.0));
        QVERIFY(!model->timerRunning()); // paused after four ticks
        QCOMPARE(model->timerSeconds(), 1976);
        renderer->renderAt(at(15.5));
        QVERIFY(model->timerRunning());
        QCOMPARE(model->timerSeconds(), 1974);

        const QList<std::pair<double, QString>> gallery {
            {16.3, u"breath"_qs}, {18.0, u"news"_qs}, {19.6, u"stats"_qs}, {21.2, u"fx"_qs}};
        for (int i = 0; i < gallery.size(); ++i) {
            image = renderer->renderAt(at(gallery[i].first));
            QVERIFY(saveScreenshot(image, u"scene-apps-gallery-%1.png"_qs.arg(gallery[i].second)));
            QCOMPARE(model->phase(), Phase::Gallery);
            QCOMPARE(model->variantIndex(), i + 1);
            QVERIFY(std::abs(model->islandHeight() - 292) < 0.5); // the last of its spring
        }
        renderer->renderAt(at(22.45 + 0.1));
        QCOMPARE(model->phase(), Phase::Claude);
        QCOMPARE(model->timerSeconds(), 2699);
        QCOMPARE(model->variantIndex(), 0);
    }

    // The focus timer's time rolls to each new count over 0.2 s on the scene's clock: the digits
    // that change leave upwards as the new ones come in from below.
    void focusTimerDigitsRoll()
    {
        const auto renderer = open(u"OnboardingAppsDemo.qml"_qs, QSize(960, 620));
        QVERIFY(renderer);
        auto *model = modelOf<OnboardingAppsDemoModel>(*renderer);
        const auto timeArea = [&] {
            const auto rows = renderer->root()->findChildren<QQuickItem *>(u"timeText"_qs);
            for (QQuickItem *row : rows) {
                if (row->isVisible() && row->opacity() > 0)
                    return row->mapRectToScene(QRectF(0, 0, row->width(), row->height()))
                        .toAlignedRect();
            }
            return QRect();
        };

        renderer->renderAt(at(12.45)); // 33:00 since 12.05 s, the first tick at 12.5 s
        QCOMPARE(model->timeText(), u"33:00"_qs);
        QCOMPARE(model->previousTimeText(), u"33:00"_qs);
        const QImage halfway = renderer->renderAt(at(12.6));
        QVERIFY(saveScreenshot(halfway, u"scene-apps-timer-rolling.png"_qs));
        QCOMPARE(model->timeText(), u"32:59"_qs);
        QCOMPARE(model->previousTimeText(), u"33:00"_qs);
        QCOMPARE(model->timeRoll(), 0.5);
        const QRect area = timeArea();
        QVERIFY(!area.isEmpty());
        const QImage rolled = renderer->renderAt(at(12.7));
        QCOMPARE(model->timeRoll(), 1.0);
        QCOMPARE(model->previousTimeText(), u"32:59"_qs);
        QCOMPARE(timeArea(), area); // every digit as wide as the next: the time keeps its place
        QVERIFY(halfway.copy(area) != rolled.copy(area));
        // the roll is over at the next tick's 0.2 s, whatever the frames
        renderer->renderAt(at(12.95 + 0.2));
        QCOMPARE(model->timeText(), u"32:58"_qs);
        QCOMPARE(model->timeRoll(), 1.0);
        const QImage settled = renderer->renderAt(at(12.95 + 0.25)).copy(area);
        QCOMPARE(renderer->renderAt(at(13.3)).copy(area), settled);
    }

    void rollingCharacters_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("rolls"); // per character of the longer text: r rolls, - stays

        QTest::newRow("a second") << "33:00"
                                  << "32:59"
                                  << "-r-rr";
        QTest::newRow("unchanged") << "32:59"
                                   << "32:59"
                                   << "-----";
        QTest::newRow("a digit fewer") << "10:00"
                                       << "9:59"
                                       << "rr-rr";
        QTest::newRow("a digit more") << "9:59"
                                      << "10:00"
                                      << "rr-rr";
    }

    void rollingCharacters()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, rolls);
        const QVariantList characters = OnboardingWidgetTexts::rollingCharacters(from, to);
        QString seen;
        QString shown;
        for (const QVariant &character : characters) {
            const QVariantMap entry = character.toMap();
            seen += entry.value(u"rolls"_qs).toBool() ? u'r' : u'-';
            shown += entry.value(u"to"_qs).toString();
            // a digit keeps a digit's width even where the other text has none
            QCOMPARE(entry.value(u"digit"_qs).toBool(),
                     entry.value(u"to"_qs).toString() != u":"_qs
                         && entry.value(u"from"_qs).toString() != u":"_qs);
        }
        QCOMPARE(seen, rolls);
        QCOMPARE(shown, to);
    }

    // Every app of the gallery fits the island with the line under it: nothing is cut by its
    // bottom edge.
    void galleryFitsTheIsland()
    {
        const auto renderer = open(u"OnboardingAppsDemo.qml"_qs, QSize(960, 620));
        QVERIFY(renderer);
        auto *area = renderer->root()->findChild<QQuickItem *>(u"phaseArea"_qs);
        QVERIFY(area);
        const QList<std::pair<double, QString>> gallery {{16.3, u"Box Breath"_qs},
                                                         {18.0, u"World News"_qs},
                                                         {19.6, u"Focus Stats"_qs},
                                                         {21.2, u"FX Pulse"_qs}};
        for (const auto &[moment, title] : gallery) {
            renderer->renderAt(at(moment));
            int footers = 0;
            for (QQuickItem *footer :
                 renderer->root()->findChildren<QQuickItem *>(u"galleryFooter"_qs)) {
                if (!footer->isVisible() || footer->parentItem()->opacity() < 1)
                    continue;
                ++footers;
                const QRectF placed
                    = footer->mapRectToItem(area, QRectF(0, 0, footer->width(), footer->height()));
                QVERIFY2(placed.bottom() <= area->height() + 0.01,
                         qPrintable(u"%1: the line ends at %2 of %3"_qs.arg(title)
                                        .arg(placed.bottom())
                                        .arg(area->height())));
            }
            QCOMPARE(footers, 1);
        }
    }

    // The demo desktop's clock: a fixed moment where a picture must repeat, the current time
    // where the user watches (the onboarding window); either runs on with the scene.
    void desktopClock()
    {
        OnboardingIslandDemoModel fixed;
        fixed.start();
        QCOMPARE(fixed.clockText(), QLocale().toString(DemoScene::clockOrigin(), u"ddd H:mm"_qs));
        fixed.advanceTo(at(61));
        QCOMPARE(fixed.clockText(),
                 QLocale().toString(DemoScene::clockOrigin().addSecs(61), u"ddd H:mm"_qs));

        ScopedFakeClock clock(QDateTime(QDate(2026, 3, 5), QTime(18, 7, 30)));
        OnboardingIslandDemoModel current;
        current.start();
        current.advanceTo(at(10)); // the onboarding's card shows it from its first frame on
        current.setShowsCurrentTime(true);
        QCOMPARE(current.clockText(), QLocale().toString(clock.now(), u"ddd H:mm"_qs));
        current.advanceTo(at(10 + 30));
        QCOMPARE(current.clockText(), QLocale().toString(clock.now().addSecs(30), u"ddd H:mm"_qs));
    }

    void appsSceneStopsAtItsNextCheck()
    {
        OnboardingAppsDemoModel model;
        model.start();
        model.advanceTo(at(2.0)); // in the 3.4 s wait after the prompt
        model.stop();
        model.advanceTo(at(12));
        QCOMPARE(model.loaderPresence(), 0.0); // the progress row never shows
        QCOMPARE(model.phase(), OnboardingAppsDemoModel::Phase::Claude);

        // stopped in the wait before the prompt: the prompt still comes in, then it ends
        OnboardingAppsDemoModel early;
        early.start();
        early.advanceTo(at(0.5));
        early.stop();
        QVERIFY(early.showUserBubble());
        early.advanceTo(at(12));
        QVERIFY(!early.showWorkingLoader());
    }

    void settingsScene()
    {
        const auto renderer = open(u"OnboardingSettingsDemo.qml"_qs);
        QVERIFY(renderer);
        auto *model = modelOf<OnboardingSettingsDemoModel>(*renderer);
        QImage image = renderer->renderAt(at(0.5));
        QVERIFY(saveScreenshot(image, u"scene-ready-placeholder.png"_qs));
        QVERIFY(!model->highlight());
        QCOMPARE(model->keyText(), u"sk-ant-…"_qs);
        image = renderer->renderAt(at(2.2));
        QVERIFY(saveScreenshot(image, u"scene-ready-saved.png"_qs));
        QVERIFY(model->highlight());
        QCOMPARE(model->highlightProgress(), 1.0);
        QCOMPARE(model->keyText(), u"sk-ant-api03-••••••••"_qs);
        renderer->renderAt(at(2.7));
        QVERIFY(!model->highlight()); // 2.5 s a turn
    }

    void theSameMomentGivesTheSamePicture_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("moment");
        // moments in the middle of a move, where frames stepping differently would show first
        QTest::newRow("island opening") << u"OnboardingIslandDemo.qml"_qs << 2.83;
        QTest::newRow("ask answer growing") << u"OnboardingAskDemo.qml"_qs << 3.3;
        QTest::newRow("tasks sliding in") << u"OnboardingTasksDemo.qml"_qs << 5.85;
        QTest::newRow("apps gallery") << u"OnboardingAppsDemo.qml"_qs << 15.7;
        QTest::newRow("ready swelling") << u"OnboardingSettingsDemo.qml"_qs << 1.2;
    }

    void theSameMomentGivesTheSamePicture()
    {
        QFETCH(QString, file);
        QFETCH(double, moment);
        // once straight to the moment, once through every frame of a 30 fps recording
        const auto direct = open(file);
        QVERIFY(direct);
        const QImage once = direct->renderAt(at(moment));
        const auto stepped = open(file);
        QVERIFY(stepped);
        for (int frame = 0; DemoTime(frame * 1000000LL / 30) < at(moment); ++frame)
            stepped->scene()->advanceTo(DemoTime(frame * 1000000LL / 30));
        const QImage twice = stepped->renderAt(at(moment));
        QVERIFY(!once.isNull());
        QCOMPARE(once, twice);
    }

    // Every frame of a 30 fps recording is what the scene's clock says, however fast the frames
    // are drawn: once as fast as they can be, once with real time passing between them (as on a
    // screen, where Qt's timers fire between frames), the two give the same pixels frame by
    // frame.
    void framesFollowTheSceneClockAlone_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("from"); // seconds: the stretch compared frame by frame
        QTest::addColumn<double>("to");
        // the island's outline creeping to the end of its springs
        QTest::newRow("island opening") << u"OnboardingIslandDemo.qml"_qs << 2.6 << 4.2;
        QTest::newRow("apps island growing") << u"OnboardingAppsDemo.qml"_qs << 12.0 << 13.4;
    }

    void framesFollowTheSceneClockAlone()
    {
        QFETCH(QString, file);
        QFETCH(double, from);
        QFETCH(double, to);
        // a little more than an island surface waits for its changes to settle
        constexpr int pause = 130;
        const auto record = [&](bool paced) {
            QList<QByteArray> digests;
            const auto renderer = open(file);
            if (!renderer)
                return digests;
            for (int frame = 0; frame <= int(to * 30); ++frame) {
                const QImage image = renderer->renderAt(DemoTime(frame * 1000000LL / 30));
                if (frame < int(from * 30))
                    continue;
                digests << QCryptographicHash::hash(
                    QByteArrayView(image.constBits(), image.sizeInBytes()),
                    QCryptographicHash::Sha256);
                if (paced)
                    QTest::qWait(pause);
            }
            return digests;
        };
        const QList<QByteArray> fast = record(false);
        const QList<QByteArray> paced = record(true);
        QVERIFY(!fast.isEmpty());
        QCOMPARE(paced.size(), fast.size());
        for (qsizetype i = 0; i < fast.size(); ++i)
            QVERIFY2(fast[i] == paced[i],
                     qPrintable(u"frame %1 differs"_qs.arg(int(from * 30) + i)));
    }

    void stageSizeDesktops()
    {
        // the demo stage's and the recordings' desktop: the island keeps its size, centred
        const auto renderer = open(u"OnboardingAskDemo.qml"_qs, QSize(960, 620));
        QVERIFY(renderer);
        const QImage image = renderer->renderAt(at(26.8)); // the game's answer
        QVERIFY(saveScreenshot(image, u"scene-ask-960.png"_qs));
        QCOMPARE(image.size(), QSize(960, 620));
    }
};

QTEST_MAIN(TestDemoScenes)
#include "tst_demoscenes.moc"
