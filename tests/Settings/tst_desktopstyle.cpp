#include "Settings/DesktopStyle.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QRegularExpression>
#include <QTemporaryDir>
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

    // The style the environment names, when this Qt has it; Fusion otherwise, said in the log.
    void chooseStyle_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("logged");
        QTest::newRow("none") << ""
                              << "Fusion" << false;
        QTest::newRow("one of Qt's") << "Material"
                                     << "Material" << false;
        QTest::newRow("a style by its module") << "org.example.style"
                                               << "org.example.style" << false;
        QTest::newRow("Plasma's, not there") << "org.kde.desktop"
                                             << "Fusion" << true;
        QTest::newRow("a name of nothing") << "Aqua"
                                           << "Fusion" << true;
    }

    void chooseStyle()
    {
        QFETCH(QString, requested);
        QFETCH(QString, chosen);
        QFETCH(bool, logged);
        // an import folder of the test's own holding one style module
        QTemporaryDir imports;
        QVERIFY(QDir(imports.path()).mkpath(u"org/example/style"_qs));
        QFile qmldir(imports.filePath(u"org/example/style/qmldir"_qs));
        QVERIFY(qmldir.open(QIODevice::WriteOnly));
        qmldir.write("module org.example.style\n");
        qmldir.close();
        if (logged)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"not installed"_qs));
        else
            QTest::failOnWarning(QRegularExpression(u"not installed"_qs));
        QCOMPARE(
            DesktopStyle::chooseStyle(requested, DesktopStyle::importPaths() << imports.path()),
            chosen);
    }
};

QTEST_MAIN(TestDesktopStyle)
#include "tst_desktopstyle.moc"
