#include "Chrome/ScrollEndFollower.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

// A scrolling view keeps the end of growing content in view from a scroll to the end until the
// user scrolls away, catching up once per pass however often the content's height changes, and
// never while following is off.
class TestScrollEndFollower : public QObject
{
    Q_OBJECT

    // a view of 100 points over 300 points of content, no window
    struct View
    {
        QQmlEngine engine;
        std::unique_ptr<QQuickItem> flickable;
        ScrollEndFollower follower;

        View()
        {
            QQmlComponent component(&engine);
            component.setData("import QtQuick\nFlickable { width: 200; height: 100; "
                              "contentWidth: 200; contentHeight: 300 }",
                              QUrl());
            flickable.reset(qobject_cast<QQuickItem *>(component.create()));
            follower.setFlickable(flickable.get());
        }
        double contentY() const { return flickable->property("contentY").toDouble(); }
        void setContentY(double y) { flickable->setProperty("contentY", y); }
        void setContentHeight(double h) { flickable->setProperty("contentHeight", h); }
    };

private Q_SLOTS:
    void endOfTheContent_data()
    {
        QTest::addColumn<double>("contentY");
        QTest::addColumn<double>("contentHeight");
        QTest::addColumn<bool>("showsEnd");
        QTest::addColumn<double>("endPosition");
        // a view 100 high
        QTest::newRow("at the end") << 200.0 << 300.0 << true << 200.0;
        QTest::newRow("within the slack") << 198.0 << 300.0 << true << 200.0;
        QTest::newRow("just past the slack") << 197.5 << 300.0 << false << 200.0;
        QTest::newRow("at the top of long content") << 0.0 << 300.0 << false << 200.0;
        QTest::newRow("content shorter than the view") << 0.0 << 60.0 << true << 0.0;
    }

    void endOfTheContent()
    {
        QFETCH(double, contentY);
        QFETCH(double, contentHeight);
        QFETCH(bool, showsEnd);
        QFETCH(double, endPosition);
        QCOMPARE(ScrollEndFollower::showsEnd(contentY, contentHeight, 100), showsEnd);
        QCOMPARE(ScrollEndFollower::endPosition(contentHeight, 100), endPosition);
    }

    void growingContentIsFollowedOncePerPass()
    {
        View view;
        QVERIFY(view.flickable);
        QSignalSpy follows(&view.follower, &ScrollEndFollower::followsBottomChanged);
        // growth before any scroll to the end moves nothing
        view.setContentHeight(350);
        QCoreApplication::processEvents();
        QCOMPARE(view.contentY(), 0.0);
        QVERIFY(!view.follower.followsBottom());

        view.follower.scrollToBottom();
        QCOMPARE(view.contentY(), 250.0);
        QVERIFY(view.follower.followsBottom());
        QCOMPARE(follows.count(), 1);

        // three changes in one pass, one catch-up after it
        QSignalSpy moves(view.flickable.get(), SIGNAL(contentYChanged()));
        view.setContentHeight(400);
        view.setContentHeight(420);
        view.setContentHeight(480);
        QCOMPARE(view.contentY(), 250.0);
        QCoreApplication::processEvents();
        QCOMPARE(view.contentY(), 380.0);
        QCOMPARE(moves.count(), 1);
        QVERIFY(view.follower.followsBottom());
        QCOMPARE(follows.count(), 1);
    }

    void userScrollingAwayStopsFollowing()
    {
        View view;
        view.follower.scrollToBottom();
        // a drag that ends within the slack of the end still follows
        view.setContentY(199);
        QVERIFY(view.follower.followsBottom());
        view.setContentHeight(320);
        QCoreApplication::processEvents();
        QCOMPARE(view.contentY(), 220.0);

        view.setContentY(100);
        QVERIFY(!view.follower.followsBottom());
        view.setContentHeight(400);
        QCoreApplication::processEvents();
        QCOMPARE(view.contentY(), 100.0);
        // scrolling back to the end by hand does not follow again: only a scroll to the end does
        view.setContentY(300);
        view.setContentHeight(450);
        QCoreApplication::processEvents();
        QCOMPARE(view.contentY(), 300.0);
    }

    // content that grew, then the user scrolled away before the catch-up came: the user wins
    void scrollAwayBeforeTheCatchUpWins()
    {
        View view;
        view.follower.scrollToBottom();
        view.setContentHeight(400);
        view.setContentY(50);
        QCoreApplication::processEvents();
        QCOMPARE(view.contentY(), 50.0);
        QVERIFY(!view.follower.followsBottom());
    }

    // off (the pointer resting on the content): growth is not followed, and following resumes
    // with the next growth once on again, the view not having moved in between
    void offFollowsNothingUntilOnAgain()
    {
        View view;
        view.follower.scrollToBottom();
        view.follower.setEnabled(false);
        view.setContentHeight(400);
        QCoreApplication::processEvents();
        QCOMPARE(view.contentY(), 200.0);
        QVERIFY(view.follower.followsBottom());

        view.follower.setEnabled(true);
        QCoreApplication::processEvents();
        QCOMPARE(view.contentY(), 200.0);
        view.setContentHeight(410);
        QCoreApplication::processEvents();
        QCOMPARE(view.contentY(), 310.0);

        // turned off between the growth and its catch-up
        view.setContentHeight(500);
        view.follower.setEnabled(false);
        QCoreApplication::processEvents();
        QCOMPARE(view.contentY(), 310.0);
    }

    void goneFlickableIsLeftAlone()
    {
        View view;
        view.follower.scrollToBottom();
        view.setContentHeight(400);
        view.flickable.reset();
        QCoreApplication::processEvents();
        view.follower.scrollToBottom();
        QVERIFY(!view.follower.flickable());
    }
};

QTEST_MAIN(TestScrollEndFollower)
#include "tst_scrollendfollower.moc"
