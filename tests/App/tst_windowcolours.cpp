#include "Onboarding/OnboardingFlowModel.h"
#include "Onboarding/OnboardingWindowController.h"
#include "Platform/Desktop/ColorContrast.h"
#include "Platform/Desktop/DesktopPalette.h"
#include "Platform/Desktop/TrayMenuModel.h"
#include "Platform/Desktop/TrayMenuWindow.h"
#include "Platform/Input/GlobalHotkey.h"
#include "Platform/Updates/UpdaterUserDriver.h"
#include "Settings/DesktopStyle.h"
#include "Settings/SettingsViewModel.h"
#include "Settings/SettingsWindowController.h"
#include "Storage/HistoryStore.h"

#include "FakePortalSettings.h"
#include "Screenshot.h"
#include "SettingsWindowServices.h"
#include "UnwritableFolder.h"
#include "tst_windowcolours_pixels.h"

#include <QCoroTask>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

void brimletImportQmlPlugins();

using namespace WindowPixels;

namespace {

const KeyCombination AltSpace {Qt::Key_Space, Qt::AltModifier};
const QString AppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString ColorSchemeKey = QStringLiteral("color-scheme");
// how soon an open window follows the desktop
constexpr int FollowMs = 1000;
// the program's own windows are ordinary desktop windows: nothing scrolls at this height
const QSize TallSettings(520, 1000);

// How a test run's desktop says what it wants.
struct SchemeSource
{
    uint portal = 0; // the portal's color-scheme: 0 no preference, 1 dark, 2 light
    QString desktop = QStringLiteral("GNOME");
    QString gtkTheme;
    QString kdeGlobals; // a fixture's name; empty: none
};

} // namespace

Q_DECLARE_METATYPE(SchemeSource)

// The program's own windows (the settings panes, the first-run window, the tray menu, the
// updater's window) in the desktop's colours, whichever way the desktop says them: the portal,
// KDE's kdeglobals, GTK_THEME. In every scheme every text reads at 4.5:1 on what is behind it,
// the windows are dark under a dark scheme, and the keyboard's frame shows on every control. An
// open window follows the desktop's switch while it runs.
class TestWindowColours : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsWindowServices> m_services;
    QPalette m_platformPalette;
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<QDBusConnection> m_program;
    std::unique_ptr<FakePortalSettings> m_portal;
    // made before anything else in this process touches the bus, as in the program
    std::unique_ptr<DesktopPalette> m_followed;
    std::unique_ptr<DesktopPalette> m_palette;

    SettingsWindowController &settings() { return SettingsWindowController::shared(); }

    QString kdeGlobalsFile() const { return m_dir.filePath(QStringLiteral("config/kdeglobals")); }

    // The palette of a desktop set up as `source` says, made the application's.
    void applyScheme(const SchemeSource &source, bool dark)
    {
        m_portal->change(AppearanceGroup, ColorSchemeKey, source.portal);
        QFile::remove(kdeGlobalsFile());
        if (!source.kdeGlobals.isEmpty())
            QVERIFY(
                QFile::copy(QStringLiteral(BRIMLET_FIXTURES_DIR "/kdeglobals/") + source.kdeGlobals,
                            kdeGlobalsFile()));
        m_palette = std::make_unique<DesktopPalette>(
            DesktopPalette::Sources {*m_program, source.desktop, source.gtkTheme, kdeGlobalsFile()},
            m_platformPalette);
        m_palette->applyToApplication();
        // the portal answers a moment later
        QTRY_COMPARE(m_palette->isDark(), dark);
    }

    static void addSchemeRows()
    {
        QTest::addColumn<SchemeSource>("source");
        QTest::addColumn<bool>("dark");
        QTest::newRow("portal dark") << SchemeSource {1, {}, {}, {}} << true;
        QTest::newRow("portal light") << SchemeSource {2, {}, {}, {}} << false;
        QTest::newRow("Breeze Dark") << SchemeSource {0, u"KDE"_qs, {}, u"breeze-dark"_qs} << true;
        QTest::newRow("Breeze") << SchemeSource {0, u"KDE"_qs, {}, u"breeze-light"_qs} << false;
        QTest::newRow("GTK dark") << SchemeSource {0, u"GNOME"_qs, u"Adwaita:dark"_qs, {}} << true;
    }

    static QString tag() { return QString::fromLatin1(QTest::currentDataTag()); }

    QQuickWindow *presentSettings(SettingsPane pane)
    {
        settings().present(pane);
        QQuickWindow *window = settings().window();
        if (!window)
            return nullptr;
        window->setMinimumSize(TallSettings);
        window->setMaximumSize(TallSettings);
        window->resize(TallSettings);
        if (!QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }

    void closeSettings()
    {
        if (QQuickWindow *window = settings().window())
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Each text of the window reads at 4.5:1; `skip` leaves out what the window does not colour.
    static void verifyTexts(QQuickWindow *window, const QString &where,
                            const std::function<bool(const QQuickItem *)> &skip = {},
                            QQuickItem *root = nullptr)
    {
        const QList<TextReading> readings = textContrasts(window, skip, root);
        QVERIFY2(!readings.isEmpty(), qPrintable(where + u": no text seen"_qs));
        QStringList faint;
        for (const TextReading &reading : readings) {
            if (reading.ratio < ColorContrast::TextMinimum)
                faint << QStringLiteral("%1 at %2:1")
                             .arg(reading.where)
                             .arg(reading.ratio, 0, 'f', 2);
        }
        QVERIFY2(faint.isEmpty(), qPrintable(where + u": "_qs + faint.join(u"; "_qs)));
    }

    static void verifyTone(const QImage &image, const QRect &area, bool dark, const QString &where)
    {
        const double lightness = commonLightness(image, area);
        QVERIFY2(
            dark ? lightness < 0.5 : lightness > 0.5,
            qPrintable(QStringLiteral("%1: background lightness %2").arg(where).arg(lightness)));
    }

    static bool inIllustration(const QQuickItem *item)
    {
        // the demo scenes keep the island's own dark look in every scheme
        return item->objectName() == u"illustrationCard";
    }

    // The first-run window while another program holds the hot key: its first pages show the
    // notice and "Choose a Hot Key…".
    QQuickWindow *presentWithTakenKeys(OnboardingWindowController &onboarding)
    {
        m_services->hotkeyBackend().taken = {AltSpace};
        m_services->hotkey().onKeyDown(GlobalHotkey::ToggleIsland, [] {});
        onboarding.present([](SettingsPane, SettingsControl) {});
        return onboarding.window();
    }

    static QQuickItem *selectedTab(QQuickItem *item)
    {
        if (item->inherits("QQuickTabButton") && item->property("checked").toBool())
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = selectedTab(child))
                return found;
        }
        return nullptr;
    }

    // Tabs through the window from the control that has the keyboard, until back at it, and
    // verifies that each control's frame shows: the pixels around it change at 3:1 when the
    // keyboard leaves it.
    static void verifyFrames(QQuickWindow *window, const QString &where, int expectedControls)
    {
        QQuickItem *first = window->activeFocusItem();
        QVERIFY2(first, qPrintable(where + u": nothing has the keyboard"_qs));
        QStringList faint;
        int visited = 0;
        for (QQuickItem *current = first; visited < 40;) {
            const QImage before = window->grabWindow();
            QTest::keyClick(window, Qt::Key_Tab);
            QQuickItem *next = window->activeFocusItem();
            QVERIFY(next);
            const QImage after = window->grabWindow();
            const auto around = [](QQuickItem *item) {
                return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                    .toAlignedRect()
                    .adjusted(-6, -6, 6, 6);
            };
            const double change = strongestChange(before, after, around(current), around(next));
            ++visited;
            if (change < ColorContrast::MarkMinimum) {
                faint << QStringLiteral("%1 \"%2\" at %3:1")
                             .arg(QString::fromLatin1(current->metaObject()->className()),
                                  current->objectName().isEmpty()
                                      ? current->property("text").toString()
                                      : current->objectName())
                             .arg(change, 0, 'f', 2);
            }
            if (next == first)
                break;
            current = next;
        }
        QVERIFY2(visited >= expectedControls,
                 qPrintable(QStringLiteral("%1: only %2 controls").arg(where).arg(visited)));
        QVERIFY2(faint.isEmpty(), qPrintable(where + u": "_qs + faint.join(u"; "_qs)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // the first subscription of this process, as in the program
        m_bus = std::make_unique<PrivateBus>();
        QVERIFY(!m_bus->address().isEmpty());
        m_program = std::make_unique<QDBusConnection>(m_bus->connect(u"program"_qs));
        m_platformPalette = QGuiApplication::palette();
        m_followed = std::make_unique<DesktopPalette>(
            DesktopPalette::Sources {*m_program, u"GNOME"_qs, {}, kdeGlobalsFile()},
            m_platformPalette);

        m_portal = std::make_unique<FakePortalSettings>();
        m_portal->set(AppearanceGroup, ColorSchemeKey, 2u);
        QDBusConnection portalSide = m_bus->connect(u"portal"_qs);
        QVERIFY(m_portal->serve(portalSide));

        QVERIFY(DesktopStyle::apply());
        brimletImportQmlPlugins();
        QDir().mkpath(m_dir.filePath(u"config"_qs));
        m_services = std::make_unique<SettingsWindowServices>();
    }

    void cleanupTestCase() { m_services.reset(); }

    void cleanup()
    {
        closeSettings();
        m_palette.reset();
        m_services->hotkeyBackend().taken.clear();
        QGuiApplication::setPalette(m_platformPalette);
    }

    // The desktop turns dark and light again while a settings window is open: the window
    // follows within a second, and so do a first-run window and a tray menu opened after it.
    void openWindowsFollowTheDesktop()
    {
        QVERIFY2(m_followed->followsChanges(), "the portal's changes are not subscribed");
        m_followed->applyToApplication();
        QVERIFY(!m_followed->isDark());
        QQuickWindow *window = presentSettings(SettingsPane::General);
        QVERIFY(window);
        const QRect corner(0, window->height() - 40, 40, 40);
        verifyTone(window->grabWindow(), corner, false, u"before"_qs);

        m_portal->change(AppearanceGroup, ColorSchemeKey, 1u);
        QTRY_VERIFY_WITH_TIMEOUT(commonLightness(window->grabWindow(), corner) < 0.5, FollowMs);
        QVERIFY(saveScreenshot(window->grabWindow(), u"colours-followed-dark.png"_qs));
        verifyTexts(window, u"settings turned dark"_qs);

        OnboardingWindowController onboarding;
        onboarding.present([](SettingsPane, SettingsControl) {});
        QVERIFY(QTest::qWaitForWindowExposed(onboarding.window()));
        verifyTone(onboarding.window()->grabWindow(), QRect(0, 0, 30, 30), true,
                   u"first-run window opened later"_qs);
        onboarding.close();

        TrayMenuModel model;
        model.addItem(u"Open Island"_qs, [] {});
        TrayMenuWindow menu(&model);
        QVERIFY(menu.isDark());

        m_portal->change(AppearanceGroup, ColorSchemeKey, 2u);
        QTRY_VERIFY_WITH_TIMEOUT(commonLightness(window->grabWindow(), corner) > 0.5, FollowMs);
        m_followed.reset(); // the other tests set their own desktops
    }

    void textsReadInEverySchemeSource_data() { addSchemeRows(); }

    void textsReadInEverySchemeSource()
    {
        QFETCH(SchemeSource, source);
        QFETCH(bool, dark);
        applyScheme(source, dark);

        for (SettingsPane pane : SettingsPanes::all()) {
            const QString where = SettingsPanes::name(pane);
            QQuickWindow *window = presentSettings(pane);
            QVERIFY(window);
            QTest::qWait(100);
            verifyTone(window->grabWindow(), QRect(0, window->height() - 40, 40, 40), dark, where);
            verifyTexts(window, where);
            QVERIFY(saveScreenshot(window->grabWindow(),
                                   QStringLiteral("colours-%1-%2.png").arg(tag(), where)));
        }

        // the error lines and the other states that colour a text of their own
        SettingsViewModel *view = settings().view();
        m_services->hotkeyBackend().taken = {KeyCombination {Qt::Key_K, Qt::ControlModifier}};
        view->generalPane()->hotkeyRecorder()->startRecording();
        view->generalPane()->hotkeyRecorder()->takeKeyEvent(Qt::Key_K, Qt::ControlModifier);
        {
            UnwritableFolder readOnly(QFileInfo(HistoryStore::defaultFilePath()).absolutePath());
            view->generalPane()->clearHistory();
        }
        QQuickWindow *window = presentSettings(SettingsPane::General);
        QTest::qWait(100);
        verifyTexts(window, u"general with errors"_qs);
        QVERIFY(saveScreenshot(window->grabWindow(),
                               QStringLiteral("colours-%1-general-errors.png").arg(tag())));
        view->generalPane()->requestClearHistory();
        QTest::qWait(150);
        // the dialog's texts; the window behind it is dimmed on purpose
        verifyTexts(window, u"clear history?"_qs, {}, popupLayer(window));
        view->generalPane()->cancelClearHistory();

        view->claudePane()->setApiKey(u"sk-ant-api03\nexample"_qs);
        view->claudePane()->save();
        window = presentSettings(SettingsPane::Claude);
        QTRY_VERIFY(view->claudePane()->saveRefused());
        verifyTexts(window, u"claude key refused"_qs);
        closeSettings();

        // the first-run window: its first page, the hot-key notice, its last page
        OnboardingWindowController onboarding;
        QQuickWindow *first = presentWithTakenKeys(onboarding);
        QVERIFY(QTest::qWaitForWindowExposed(first));
        for (int page : {0, 1, 4}) {
            onboarding.flow()->setIndex(page);
            QTest::qWait(400); // the pages' fade
            const QString where = QStringLiteral("first-run page %1").arg(page + 1);
            verifyTone(first->grabWindow(), QRect(0, 0, 30, 30), dark, where);
            verifyTexts(first, where, inIllustration);
            QVERIFY(saveScreenshot(
                first->grabWindow(),
                QStringLiteral("colours-%1-onboarding-%2.png").arg(tag()).arg(page + 1)));
        }
        onboarding.close();

        // the tray menu: each item that can be chosen reads on the menu
        TrayMenuModel model;
        for (const QString &text : {u"Open Island"_qs, u"Settings"_qs, u"Check for Updates…"_qs})
            model.addItem(text, [] {});
        model.addSeparator();
        model.addItem(u"Quit"_qs, [] {});
        model.setCurrentRow(1);
        TrayMenuWindow menu(&model);
        QImage image(menu.contentSize(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        menu.paint(painter);
        painter.end();
        QVERIFY(saveScreenshot(image, QStringLiteral("colours-%1-tray.png").arg(tag())));
        verifyTone(image, menu.rowRect(0), dark, u"tray menu"_qs);
        for (int row : {0, 1, 2, 4}) {
            // the row's own colour (the highlight of the current one) at its left edge
            const QRect area = menu.rowRect(row);
            QImage background(image.size(), image.format());
            background.fill(image.pixel(area.left() + 2, area.center().y()));
            const double ratio = strongestChange(image, background, area);
            QVERIFY2(ratio >= ColorContrast::TextMinimum,
                     qPrintable(QStringLiteral("tray row %1 at %2:1").arg(row).arg(ratio)));
        }

        // the updater's window: an error, and an offer with its notes
        DialogUpdaterUserDriver driver;
        driver.showError(u"The download failed."_qs);
        auto *error = qobject_cast<QQuickWindow *>(driver.window());
        QVERIFY(error);
        QVERIFY(QTest::qWaitForWindowExposed(error));
        verifyTone(error->grabWindow(), QRect(0, error->height() - 10, 10, 10), dark,
                   u"update error"_qs);
        verifyTexts(error, u"update error"_qs);
        std::optional<bool> answer;
        auto offer = [&]() -> QCoro::Task<> {
            answer = co_await driver.offerUpdate(
                UpdateRelease {u"2.0.0"_qs, u"Faster answers.\nFewer clicks."_qs, {}, {}, 0},
                u"1.0.0"_qs);
        };
        auto running = offer();
        auto *offered = qobject_cast<QQuickWindow *>(driver.window());
        QVERIFY(offered && QTest::qWaitForWindowExposed(offered));
        verifyTexts(offered, u"update offer"_qs);
        QVERIFY(saveScreenshot(offered->grabWindow(),
                               QStringLiteral("colours-%1-update.png").arg(tag())));
        offered->close();
        QTRY_VERIFY(answer.has_value());
    }

    void keyboardFrameShowsOnEveryControl_data() { addSchemeRows(); }

    void keyboardFrameShowsOnEveryControl()
    {
        QFETCH(SchemeSource, source);
        QFETCH(bool, dark);
        applyScheme(source, dark);

        // each pane from its tab: the tab and every control of the pane
        // (at least so many stops, the tab included, in the order of the panes)
        const int controls[] = {6, 8, 2, 3, 3};
        for (SettingsPane pane : SettingsPanes::all()) {
            QQuickWindow *window = presentSettings(pane);
            QVERIFY(window);
            window->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(window));
            // the keyboard to the selected tab, framed, as Tab brings it there
            QQuickItem *tab = selectedTab(window->contentItem());
            QVERIFY(tab);
            tab->forceActiveFocus(Qt::TabFocusReason);
            QTRY_COMPARE(window->activeFocusItem(), tab);
            verifyFrames(window, SettingsPanes::name(pane), controls[int(pane)]);
        }
        closeSettings();

        // the first-run window's buttons, "Choose a Hot Key…" on the blue of its own
        OnboardingWindowController onboarding;
        QQuickWindow *first = presentWithTakenKeys(onboarding);
        QVERIFY(QTest::qWaitForWindowActive(first));
        onboarding.flow()->setIndex(1);
        QTest::qWait(400);
        QTest::keyClick(first, Qt::Key_Tab);
        verifyFrames(first, u"first-run page 2"_qs, 3);
        onboarding.close();
    }
};

QTEST_MAIN(TestWindowColours)
#include "tst_windowcolours.moc"
