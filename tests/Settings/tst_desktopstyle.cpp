#include "Settings/DesktopStyle.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtTest>

#include <memory>

// The controls' style of the program's own windows, set when the first of them is made.
class TestDesktopStyle : public QObject
{
    Q_OBJECT

    static std::unique_ptr<QObject> make(QQmlEngine &engine, const QByteArray &source)
    {
        QQmlComponent component(&engine);
        component.setData(source, QUrl(QStringLiteral("qrc:/test.qml")));
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning() << component.errors();
        return object;
    }

private Q_SLOTS:
    // The island's files import a style by name. Made before any window of the program's own
    // (its screens are prepared while it is closed), they must not make their style the one the
    // windows' plain controls take.
    void windowsKeepTheirStyleAfterTheIslandsControls()
    {
        QVERIFY(qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"));
        QVERIFY(DesktopStyle::apply());
        QQmlEngine engine;
        const auto island = make(engine, "import QtQuick.Controls.Basic\nButton {}\n");
        QVERIFY(island);
        const auto window = make(engine, "import QtQuick.Controls\nButton {}\n");
        QVERIFY(window);
        QCOMPARE(QQuickStyle::name(), QStringLiteral("Fusion"));
        // the button is Fusion's own: its background is Fusion's button panel, not the basic
        // style's plain rectangle
        const auto *background = window->property("background").value<QObject *>();
        QVERIFY(background);
        QVERIFY2(QByteArray(background->metaObject()->className()).startsWith("ButtonPanel"),
                 background->metaObject()->className());
        // once set, it stays
        QVERIFY(DesktopStyle::apply());
    }
};

QTEST_MAIN(TestDesktopStyle)
#include "tst_desktopstyle.moc"
