#include "Platform/Desktop/DesktopPalette.h"
#include "Settings/DesktopStyle.h"
#include "Settings/SettingsViewModel.h"
#include "Settings/SettingsWindowController.h"

#include "Screenshot.h"
#include "SettingsWindowServices.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

void brimletImportQmlPlugins();

// Every pane in the light and the dark palette, at the scale the test runs with (1×, and 2× in
// the test's second run): nothing reaches past the window's width (a row too wide would need a
// sideways scroll), and the renders go to BRIMLET_SCREENSHOT_DIR to be looked at.
class TestSettingsRenders : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsWindowServices> m_services;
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
        m_services = std::make_unique<SettingsWindowServices>();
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
            m_services->hotkeyBackend().taken = {KeyCombination {Qt::Key_K, Qt::ControlModifier}};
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
        m_services->hotkeyBackend().taken.clear();
    }
};

QTEST_MAIN(TestSettingsRenders)
#include "tst_settingsrenders.moc"
