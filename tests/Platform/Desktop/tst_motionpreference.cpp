#include "Platform/Desktop/MotionPreference.h"

#include <QTest>

class TestMotionPreference : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gsettings_data();
    void gsettings();
    void kdeGlobals_data();
    void kdeGlobals();
    void sharedIsReplaceable();
};

void TestMotionPreference::gsettings_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("reduce"); // -1: unreadable
    QTest::newRow("animations off") << "false\n" << 1;
    QTest::newRow("animations on") << "true\n" << 0;
    QTest::newRow("no such key") << "No such key “enable-animations”\n" << -1;
}

void TestMotionPreference::gsettings()
{
    QFETCH(QString, output);
    QFETCH(int, reduce);
    const auto value = MotionPreference::reduceMotionFromGsettings(output);
    QCOMPARE(value.has_value(), reduce >= 0);
    if (value)
        QCOMPARE(*value, reduce == 1);
}

void TestMotionPreference::kdeGlobals_data()
{
    QTest::addColumn<QString>("contents");
    QTest::addColumn<int>("reduce"); // -1: not set
    QTest::newRow("factor 0") << "[General]\nfoo=1\n[KDE]\nAnimationDurationFactor=0\n" << 1;
    QTest::newRow("slower") << "[KDE]\nAnimationDurationFactor = 2\n" << 0;
    QTest::newRow("faster") << "[KDE]\nAnimationDurationFactor=0.25\n" << 0;
    QTest::newRow("other group") << "[Other]\nAnimationDurationFactor=0\n" << -1;
    QTest::newRow("absent") << "[KDE]\nSingleClick=false\n" << -1;
}

void TestMotionPreference::kdeGlobals()
{
    QFETCH(QString, contents);
    QFETCH(int, reduce);
    const auto value = MotionPreference::reduceMotionFromKdeGlobals(contents);
    QCOMPARE(value.has_value(), reduce >= 0);
    if (value)
        QCOMPARE(*value, reduce == 1);
}

void TestMotionPreference::sharedIsReplaceable()
{
    FixedMotionPreference fixed(true);
    MotionPreference::setShared(&fixed);
    QVERIFY(MotionPreference::shared().reduceMotion());
    fixed.setReduceMotion(false);
    QVERIFY(!MotionPreference::shared().reduceMotion());
    MotionPreference::setShared(nullptr);
    QVERIFY(&MotionPreference::shared() != &fixed);
}

QTEST_GUILESS_MAIN(TestMotionPreference)
#include "tst_motionpreference.moc"
