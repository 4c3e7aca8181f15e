/*
 * Drives the update offer through a real window and checks that each way of leaving it yields one
 * answer. The test starts DialogUpdaterUserDriver's coroutine, finds the dialog inside the
 * driver's window, acts on it, then waits for both the result and the window's deletion. It needs
 * a platform that can expose and activate windows.
 */
#include "Platform/Updates/UpdateDialog.h"
#include "Platform/Updates/UpdaterUserDriver.h"

#include "Screenshot.h"

#include <QQuickWindow>
#include <QtTest>

#include <optional>

class TestUpdateDialog : public QObject
{
    Q_OBJECT

private:
    static UpdateDialog *dialogOf(QWindow *window) { return window->findChild<UpdateDialog *>(); }

private Q_SLOTS:
    // An offer resolves with the user's answer; the window goes with it.
    void anOfferResolvesWithTheAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("install");
        QTest::newRow("Install Update") << "accept" << true;
        QTest::newRow("Later") << "reject" << false;
        QTest::newRow("window closed") << "close" << false;
        QTest::newRow("Esc") << "escape" << false;
        QTest::newRow("replaced by an error") << "replace" << false;
    }

    void anOfferResolvesWithTheAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(bool, install);
        DialogUpdaterUserDriver driver;
        // Stays empty until the offer resolves, which tells "no answer yet" from "declined".
        std::optional<bool> result;
        // The coroutine reaches the locals through this closure, so the closure is named and
        // outlives the task.
        auto offer = [&]() -> QCoro::Task<> {
            result = co_await driver.offerUpdate(
                UpdateRelease {QStringLiteral("2.0.0"), QStringLiteral("Faster."), {}, {}, 0},
                QStringLiteral("1.0.0"));
        };
        // Runs as far as the pending answer, so the window already exists on return.
        auto running = offer();
        // Turns null when the window is deleted, which the last check waits for.
        QPointer<QWindow> window = driver.window();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        UpdateDialog *dialog = dialogOf(window);
        QVERIFY(dialog);
        QCOMPARE(dialog->rejectText(), QStringLiteral("Later"));
        QVERIFY(dialog->detail().contains(u"2.0.0"));
        if (answer == u"accept" || answer == u"reject") {
            if (auto *quick = qobject_cast<QQuickWindow *>(window.data()))
                QVERIFY(saveScreenshot(quick->grabWindow(), QStringLiteral("update-offer.png")));
            dialog->finish(answer == u"accept");
        } else if (answer == u"close") {
            window->close();
        } else if (answer == u"escape") {
            window->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(window));
            QTest::keyClick(window, Qt::Key_Escape);
        } else {
            // The error takes a window of its own, and the offer it displaces must resolve as
            // declined instead of hanging.
            driver.showError(QStringLiteral("The download failed."));
            QVERIFY(driver.window() != window);
        }
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, install);
        QTRY_VERIFY(!window);
    }
};

QTEST_MAIN(TestUpdateDialog)
#include "tst_updatedialog.moc"
