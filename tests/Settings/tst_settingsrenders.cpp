#include "Platform/Desktop/AppActivation.h"
#include "Platform/Desktop/DesktopPalette.h"
#include "Platform/Files/Defaults.h"
#include "Platform/Input/GlobalHotkey.h"
#include "Settings/DesktopStyle.h"
#include "Settings/SettingsViewModel.h"
#include "Settings/SettingsWindowController.h"
#include "Storage/AppPaths.h"
#include "Storage/KeychainStore.h"

#include "FakeHotkeyBackend.h"
#include "FakeSecretStore.h"
#include "Screenshot.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

void brimletImportQmlPlugins();

// Every pane in the light and the dark palette, at the scale the test runs with (1×, and 2× in
// the test's second run): nothing reaches past the window's width (a row too wide would need a
// sideways scroll), and the renders go to BRIMLET_SCREENSHOT_DIR to be looked at.
class TestSettingsRenders : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Defaults> m_defaults;
    FakeHotkeyBackend *m_backend = nullptr;
    std::unique_ptr<GlobalHotkey> m_hotkey;
    FakeSecretStore m_keyring;
    std::unique_ptr<KeychainStore> m_keys;
    AppActivation m_activation;
    QPalette m_lightPalette;

    SettingsWindowController &settings() { return SettingsWindowController::shared(); }

    QString scaleName() const
    {
        return QStringLiteral("%1x").arg(QGuiApplication::primaryScreen()->devicePixelRatio());
    }

    // The widest thing in the shown pane, against the room the pane gives its rows.
    static void verifyFitsWidth(QQuickItem *item, qreal right, const QString &where)
    {
        if (!item->isVisible())
            return;
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        QVERIFY2(box.right() <= right + 0.5,
                 qPrintable(QStringLiteral("%1: %2 (%3) ends at %4, past %5")
                                .arg(where, QString::fromLatin1(item->metaObject()->className()),
                                     item->objectName())
                                .arg(box.right())
                                .arg(right)));
        for (QQuickItem *child : item->childItems())
            verifyFitsWidth(child, right, where);
    }

private Q_SLOTS:
    void initTestCase()
    {
        DesktopStyle::apply();
        brimletImportQmlPlugins();
        m_lightPalette = QGuiApplication::palette();
        AppPaths::setBaseDirectoriesForTesting(m_dir.filePath(QStringLiteral("data")),
                                               m_dir.filePath(QStringLiteral("cache")));
        m_defaults = std::make_unique<Defaults>(m_dir.filePath(QStringLiteral("defaults.json")));
        Defaults::setShared(m_defaults.get());
        auto backend = std::make_unique<FakeHotkeyBackend>();
        m_backend = backend.get();
        m_hotkey = std::make_unique<GlobalHotkey>(std::move(backend));
        GlobalHotkey::setShared(m_hotkey.get());
        m_keys = std::make_unique<KeychainStore>(&m_keyring, m_dir.filePath(QStringLiteral("k")));
        KeychainStore::setShared(m_keys.get());
        AppActivation::setShared(&m_activation);
    }

    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Brimlet/|QML"))); }

    void cleanup()
    {
        if (QQuickWindow *window = settings().window())
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QGuiApplication::setPalette(m_lightPalette);
    }

    void paneRenders_data()
    {
        QTest::addColumn<SettingsPane>("pane");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("state");
        for (const bool dark : {false, true}) {
            const QString tone = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
            for (SettingsPane pane : SettingsPanes::all()) {
                QTest::newRow(qPrintable(SettingsPanes::name(pane) + tone))
                    << pane << dark << QString();
            }
            QTest::newRow(qPrintable(QStringLiteral("general-confirm") + tone))
                << SettingsPane::General << dark << QStringLiteral("confirm");
            QTest::newRow(qPrintable(QStringLiteral("general-taken") + tone))
                << SettingsPane::General << dark << QStringLiteral("taken");
            QTest::newRow(qPrintable(QStringLiteral("claude-saved") + tone))
                << SettingsPane::Claude << dark << QStringLiteral("saved");
        }
    }

    void paneRenders()
    {
        QFETCH(SettingsPane, pane);
        QFETCH(bool, dark);
        QFETCH(QString, state);
        if (dark)
            QGuiApplication::setPalette(DesktopPalette::darkPalette());

        settings().present(pane);
        QQuickWindow *window = settings().window();
        QVERIFY(window);
        // the panes at the window's normal size: the test's screen at twice the scale (400 points
        // wide) is smaller, and the window would take its size and scroll
        const QSize normal(SettingsWindowController::Width, SettingsWindowController::Height);
        window->setMinimumSize(normal);
        window->setMaximumSize(normal);
        window->resize(normal);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        SettingsViewModel *view = settings().view();
        if (state == u"confirm") {
            view->generalPane()->requestClearHistory();
        } else if (state == u"taken") {
            m_backend->taken = {KeyCombination {Qt::Key_K, Qt::ControlModifier}};
            view->generalPane()->hotkeyRecorder()->startRecording();
            view->generalPane()->hotkeyRecorder()->takeKeyEvent(Qt::Key_K, Qt::ControlModifier);
        } else if (state == u"saved") {
            QSignalSpy answered(view->claudePane(), &ClaudeSettingsPaneModel::keyStoreAnswered);
            view->claudePane()->setApiKey(QStringLiteral("sk-ant-api03-example"));
            view->claudePane()->save();
            QVERIFY(answered.count() > 0 || answered.wait(3000));
        }
        QTest::qWait(150); // popups and tool tips settle

        verifyFitsWidth(window->contentItem(), window->width(),
                        QString::fromLatin1(QTest::currentDataTag()));
        const QString name = QStringLiteral("settings-%1-%2.png")
                                 .arg(QString::fromLatin1(QTest::currentDataTag()), scaleName());
        QVERIFY(saveScreenshot(window->grabWindow(), name));
        m_backend->taken.clear();
    }
};

QTEST_MAIN(TestSettingsRenders)
#include "tst_settingsrenders.moc"
