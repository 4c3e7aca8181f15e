/*
 * Checks the agent switch twice: first the model against a settings file, then the QML section
 * through real mouse clicks. Every case starts with an empty store that init() also makes the
 * shared one, so the model, PersonalAgentFeature and the stored() helper all work on the same
 * values.
 */
#include "Agent/Session/PersonalAgentFeature.h"
#include "Platform/Files/Defaults.h"
#include "Settings/Panes/AgentSettingsSectionModel.h"

#include "Screenshot.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

void brimletImportQmlPlugins();

// The General pane's "Personal Agent" section: its switch is the stored setting the agent reads
// for every question, and its caption says what the current value means.
class TestAgentSettingsSection : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Defaults::setShared() is given this object's raw pointer, so it has to live until cleanup()
    // has taken that pointer back.
    std::unique_ptr<Defaults> m_defaults;

    // Reads the store and not the model, so a switch that merely flips its own state does not
    // pass.
    QVariant stored() const { return m_defaults->value(PersonalAgentFeature::EnabledKey); }

private Q_SLOTS:
    void initTestCase() { brimletImportQmlPlugins(); }

    void init()
    {
        // m_dir lasts for the whole class, so the previous case's file must go before the new
        // store opens; a value left in it would hide the default.
        QFile::remove(m_dir.filePath(u"defaults.json"_qs));
        m_defaults = std::make_unique<Defaults>(m_dir.filePath(u"defaults.json"_qs));
        Defaults::setShared(m_defaults.get());
    }

    void cleanup()
    {
        // The shared pointer is cleared first; the other way round it would point at a destroyed
        // store for a moment.
        Defaults::setShared(nullptr);
        m_defaults.reset();
    }

    void switchStoresTheSetting()
    {
        AgentSettingsSectionModel model;
        QSignalSpy changed(&model, &AgentSettingsSectionModel::agentEnabledChanged);
        // Nothing is stored yet, so the true that follows is the default and not a saved value.
        QVERIFY(!m_defaults->contains(PersonalAgentFeature::EnabledKey));
        QVERIFY(model.agentEnabled());
        QCOMPARE(model.caption(),
                 u"Ask can propose tasks and reminders. Confirm before anything is saved."_qs);

        model.setAgentEnabled(false);
        QCOMPARE(stored(), QVariant(false));
        QVERIFY(!PersonalAgentFeature::isEnabled());
        QCOMPARE(model.caption(),
                 u"Off. Tasks and Calendar stay manual; Ask won\u2019t use agent tools."_qs);
        QVERIFY(!changed.isEmpty());

        changed.clear();
        model.setAgentEnabled(true);
        QCOMPARE(stored(), QVariant(true)); // stored, not just back to the default
        QVERIFY(PersonalAgentFeature::isEnabled());
        QVERIFY(!changed.isEmpty());

        // a change made elsewhere reaches the switch
        changed.clear();
        m_defaults->setValue(PersonalAgentFeature::EnabledKey, false);
        QVERIFY(!changed.isEmpty());
        QVERIFY(!model.agentEnabled());
    }

    void sectionFollowsTheSwitch()
    {
        // Declared ahead of the engine and the created item, so it is destroyed after them and the
        // QML bindings do not outlive their model.
        AgentSettingsSectionModel model;
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/"_qs);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls
            import Brimlet.Settings
            Pane {
                property alias model: section.model
                width: 460
                AgentSettingsSection { id: section; width: parent.width }
            })",
                          QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The root's alias passes the model on to the inner section. Given as an initial property,
        // it is in place before the bindings are first evaluated.
        std::unique_ptr<QObject> created(
            component.createWithInitialProperties({{u"model"_qs, QVariant::fromValue(&model)}}));
        auto *root = qobject_cast<QQuickItem *>(created.get());
        QVERIFY2(root, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(460, 170);
        // A Pane is an item and not a window: it is drawn and can be clicked only once it hangs in
        // a window's item tree.
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto *toggle = root->findChild<QQuickItem *>(u"agentSwitch"_qs);
        auto *caption = root->findChild<QQuickItem *>(u"agentCaption"_qs);
        QVERIFY(toggle && caption);
        const auto texts = root->findChildren<QQuickItem *>();
        // An item without a text property returns an invalid QVariant, which turns into an empty
        // string and simply does not match.
        QVERIFY(std::any_of(texts.begin(), texts.end(), [](QQuickItem *item) {
            return item->property("text").toString() == u"Enable Personal Agent"_qs;
        }));
        QVERIFY(toggle->property("checked").toBool());
        QVERIFY(saveScreenshot(window.grabWindow(), u"settings-agent-on.png"_qs));

        // mouseClick() wants window coordinates, so the centre is mapped from the toggle's own
        // ones. Both clicks reuse this point, which holds as long as the change of caption does
        // not move the toggle.
        const QPoint centre
            = toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint();
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre);
        QCOMPARE(stored(), QVariant(false));
        QVERIFY(!toggle->property("checked").toBool());
        QCOMPARE(caption->property("text").toString(), model.OffCaption);
        QVERIFY(saveScreenshot(window.grabWindow(), u"settings-agent-off.png"_qs));

        QTest::mouseClick(&window, Qt::LeftButton, {}, centre);
        QCOMPARE(stored(), QVariant(true));
        QCOMPARE(caption->property("text").toString(), model.OnCaption);
    }
};

QTEST_MAIN(TestAgentSettingsSection)
#include "tst_agentsettingssection.moc"
