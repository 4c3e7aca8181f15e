/*
 * Drives a notification centre with a fake clock and checks what its fake service was asked to
 * show. A test builds a Rig with make(), adds requests, moves the clock, then reads the service
 * and the centre's pending and delivered lists. A restart is played by dropping one Rig and making
 * another on the same file, so what the second knows has come from disk. The clock outlives the
 * Rigs, which lets time pass while no centre exists. init() empties the folder first, or one
 * test's file would be loaded by the next.
 */
#include "FakeClock.h"
#include "FakeNotificationBackend.h"
#include "Platform/Notifications/NotificationCenter.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// The identifier doubles as the title and goes into the body, so the text alone tells which
// request was shown: "a" reads "a: body of a" in openTexts(). A thread is passed only where a test
// is about grouping.
NotificationRequest request(const QString &id, const QDateTime &at, const QString &thread = {})
{
    NotificationRequest r;
    r.identifier = id;
    r.content.title = id;
    r.content.body = QStringLiteral("body of ") + id;
    r.content.sound = true;
    r.content.threadIdentifier = thread;
    r.content.userInfo
        = {{QStringLiteral("taskId"), QStringLiteral("T")}, {QStringLiteral("offsetMinutes"), 15}};
    r.trigger = NotificationTrigger::calendar(at);
    return r;
}

class RecordingDelegate : public NotificationCenterDelegate
{
public:
    NotificationPresentation willPresent(const NotificationRequest &) override { return {}; }
    void didReceive(const NotificationResponse &response, std::function<void()> completion) override
    {
        responses.append(response);
        completion();
    }
    QList<NotificationResponse> responses;
};

} // namespace

// The centre on a fake clock and a fake service: pending requests fire at their time, survive a
// restart, and a missed one is shown once.
class TestNotificationCenter : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString file() const { return m_dir.filePath(QStringLiteral("notifications.json")); }

    // The centre owns the backend and service only points to it, so service is valid for as long
    // as center lives and must not be read after the Rig is gone.
    struct Rig
    {
        FakeNotificationBackend *service;
        std::unique_ptr<NotificationCenter> center;
    };
    // Each call stands for one program launch: a new service with nothing shown, and a centre
    // reading the shared file. With start false the centre has loaded but delivers nothing yet,
    // which leaves room to set buttons, make the service hang or read the load report first.
    Rig make(FakeClock &clock, bool start = true)
    {
        auto backend = std::make_unique<FakeNotificationBackend>();
        FakeNotificationBackend *service = backend.get();
        Rig rig {service, std::make_unique<NotificationCenter>(std::move(backend), file(), &clock)};
        if (start)
            rig.center->start();
        return rig;
    }
    static void add(NotificationCenter &center, const NotificationRequest &r)
    {
        // waitFor() runs the event loop until the coroutine is done, so the request is accepted
        // before the caller moves the clock. A failure here returns from this helper only.
        QVERIFY(QCoro::waitFor(center.add(r)));
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls this before each test function and each data row, so a row does not load
        // what the row before it saved. Hidden files go as well.
        QFile::remove(file());
        const QStringList leftovers = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString &name : leftovers)
            QFile::remove(m_dir.filePath(name));
    }

    void firesAtItsTimeWithTheCategoryButtons()
    {
        FakeClock clock;
        Rig rig = make(clock);
        rig.center->setCategories({{QStringLiteral("cat"),
                                    {{QStringLiteral("DONE"), QStringLiteral("Done")},
                                     {QStringLiteral("LATER"), QStringLiteral("Later")}}}});
        // Due at 600 s first, then moved to 660 s below. The step to 650 s passes the old time and
        // must show nothing; 10 s more reach the new time exactly, and that is enough to show it.
        NotificationRequest r = request(QStringLiteral("a"), clock.now().addSecs(600));
        r.content.categoryIdentifier = QStringLiteral("cat");
        add(*rig.center, r);
        // Re-adding the same identifier replaces it instead of adding a second one.
        r.trigger = NotificationTrigger::calendar(clock.now().addSecs(660));
        add(*rig.center, r);
        QCOMPARE(rig.center->pendingRequests().size(), 1);

        clock.advance(650s);
        QVERIFY(rig.service->shown.isEmpty());
        clock.advance(10s);
        QCOMPARE(rig.service->shown.size(), 1);
        const auto &shown = rig.service->shown.first().notification;
        QCOMPARE(shown.title, QStringLiteral("a"));
        QCOMPARE(shown.body, QStringLiteral("body of a"));
        QVERIFY(shown.sound);
        // The default action, labelled Open, comes ahead of the category's own buttons, which keep
        // the order they were registered in.
        const QList<std::pair<QString, QString>> actions {
            {NotificationResponse::DefaultActionIdentifier, QStringLiteral("Open")},
            {QStringLiteral("DONE"), QStringLiteral("Done")},
            {QStringLiteral("LATER"), QStringLiteral("Later")}};
        QCOMPARE(shown.actions, actions);
        QVERIFY(rig.center->pendingRequests().isEmpty());
        QCOMPARE(rig.center->deliveredNotifications().size(), 1);
        QCOMPARE(rig.center->deliveredNotifications().first().request, r);
    }

    // Due times in seconds after start: r.15 at 600, solo at 1200, r.0 at 1500, later at 7200. The
    // second launch comes at 1800, when three are overdue; r.15 gives way to r.0, which shares its
    // thread, so two show and later stays pending.
    void pendingRequestsSurviveARestartAndMissedOnesShowOnce()
    {
        FakeClock clock;
        const QDateTime start = clock.now();
        {
            Rig rig = make(clock);
            add(*rig.center,
                request(QStringLiteral("r.15"), start.addSecs(600), QStringLiteral("r")));
            add(*rig.center,
                request(QStringLiteral("r.0"), start.addSecs(1500), QStringLiteral("r")));
            add(*rig.center, request(QStringLiteral("solo"), start.addSecs(1200)));
            add(*rig.center, request(QStringLiteral("later"), start.addSecs(7200)));
        }
        // In QFileDevice's flags the two low hex digits hold the rights of the group and of
        // others, so this demands that neither has any.
        QCOMPARE(QFile::permissions(file()) & 0x0077, QFileDevice::Permissions());

        clock.setNow(start.addSecs(1800)); // the program was not running meanwhile
        {
            Rig rig = make(clock);
            // In the order they fell due; of the thread's two missed notices only the latest.
            QCOMPARE(rig.service->openTexts(),
                     (QStringList {QStringLiteral("solo: body of solo"),
                                   QStringLiteral("r.0: body of r.0")}));
            QCOMPARE(rig.center->pendingRequests().size(), 1);
            QCOMPARE(rig.center->pendingRequests().first(),
                     request(QStringLiteral("later"), start.addSecs(7200)));
        }
        {
            // Third launch, still at 1800: what the second one showed must have been saved as
            // delivered. Another 5400 s bring the clock to 7200, where the request that has lived
            // through two restarts falls due.
            Rig rig = make(clock);
            QVERIFY(rig.service->shown.isEmpty()); // no second delivery
            clock.advance(std::chrono::seconds(5400));
            QCOMPARE(rig.service->openTexts(),
                     QStringList {QStringLiteral("later: body of later")});
        }
    }

    // At a restart the program registers its buttons and delegate before the centre starts:
    // nothing shows before, and what was missed shows with its buttons.
    void missedRequestsWaitForTheStartAndShowWithTheirButtons()
    {
        FakeClock clock;
        NotificationRequest r = request(QStringLiteral("a"), clock.now().addSecs(60));
        r.content.categoryIdentifier = QStringLiteral("cat");
        // The Rig is a temporary that ends with this statement, so the request is on disk and no
        // centre is running when the clock passes its time.
        add(*make(clock).center, r);
        clock.advance(1h);

        Rig rig = make(clock, false);
        // Gives anything queued so far its chance to run, so that an empty list means held back
        // and not merely not yet.
        QCoreApplication::processEvents();
        QVERIFY(rig.service->shown.isEmpty());
        rig.center->setCategories(
            {{QStringLiteral("cat"), {{QStringLiteral("DONE"), QStringLiteral("Done")}}}});
        rig.center->start();
        QCOMPARE(rig.service->shown.size(), 1);
        const QList<std::pair<QString, QString>> actions {
            {NotificationResponse::DefaultActionIdentifier, QStringLiteral("Open")},
            {QStringLiteral("DONE"), QStringLiteral("Done")}};
        QCOMPARE(rig.service->shown.first().notification.actions, actions);
    }

    // A notification is shown for sure only once the service answers: a program stopped while
    // the service hangs shows it at its next start, once.
    void aRequestTheServiceNeverAnsweredShowsAtTheNextStart_data()
    {
        QTest::addColumn<bool>("missedAtStart"); // else it fell due while the program ran
        QTest::newRow("fell due while running") << false;
        QTest::newRow("missed, delivered at start") << true;
    }

    // The request is due after 60 s. With missedAtStart an hour passes while no centre exists and
    // start() makes the delivery; otherwise it falls due during the hour that passes with the
    // centre running. Both ways end with one unanswered call, and an hour on it has not been
    // repeated.
    void aRequestTheServiceNeverAnsweredShowsAtTheNextStart()
    {
        QFETCH(bool, missedAtStart);
        FakeClock clock;
        add(*make(clock).center, request(QStringLiteral("a"), clock.now().addSecs(60)));
        if (missedAtStart)
            clock.advance(1h);
        {
            Rig rig = make(clock, false);
            rig.service->hang = true;
            rig.center->start();
            clock.advance(1h);
            QCOMPARE(rig.service->unanswered.size(), 1);
        } // stopped while the service hangs
        {
            Rig rig = make(clock);
            QCOMPARE(rig.service->openTexts(), QStringList {QStringLiteral("a: body of a")});
        }
        // The launch before this one got its answer, so the request now counts as delivered and
        // stays quiet.
        Rig rig = make(clock);
        QVERIFY(rig.service->shown.isEmpty());
    }

    void unreadableFileIsMovedAside_data()
    {
        // One row breaks off in the middle, the other is valid JSON whose top level is a list.
        // Both make the file unreadable as a whole, unlike a single bad record in a sound file.
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{\"pending\": [");
        QTest::newRow("not an object") << QByteArray(R"([{"identifier":"x"}])");
    }
    void unreadableFileIsMovedAside()
    {
        QFETCH(QByteArray, content);
        QFile out(file());
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();

        FakeClock clock;
        Rig rig = make(clock);
        QVERIFY(rig.center->loadReport().unreadable);
        QVERIFY(rig.center->pendingRequests().isEmpty());
        const QString aside = rig.center->loadReport().movedAsidePath;
        QVERIFY(aside.contains(QStringLiteral("notifications.json.unreadable-")));
        QFile kept(aside);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), content);

        add(*rig.center, request(QStringLiteral("new"), clock.now().addSecs(60)));
        // Made while the first centre still exists, so the new request must have reached the file
        // by the time add() finished, not when its centre ends.
        Rig again = make(clock);
        QVERIFY(!again.center->loadReport().unreadable);
        QCOMPARE(again.center->pendingRequests().size(), 1);
    }

    // A record that does not read is skipped and kept in the file moved aside; the others (the
    // reminders among them) stay, and the file is written back readable at once.
    void oneUnreadableRecordCostsOnlyItself_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("pending with an empty date")
            << "pending"
            << QByteArray(R"({"identifier":"miniapp/app.x/far","title":"t","body":"b",)"
                          R"("trigger":{"kind":"timeInterval","fireDate":""}})");
        QTest::newRow("pending with an unknown trigger")
            << "pending"
            << QByteArray(R"({"identifier":"x","title":"t","body":"b",)"
                          R"("trigger":{"kind":"weekly","fireDate":"2026-03-02T10:00:00Z"}})");
        QTest::newRow("pending that is no object") << "pending" << QByteArray("42");
        QTest::newRow("delivered without its service id")
            << "delivered"
            << QByteArray(R"({"request":{"identifier":"y","title":"t","body":"b","trigger":)"
                          R"({"kind":"calendar","fireDate":"2026-03-02T10:00:00Z"}},)"
                          R"("date":"2026-03-02T10:00:00Z"})");
    }
    void oneUnreadableRecordCostsOnlyItself()
    {
        QFETCH(QString, list);
        QFETCH(QByteArray, record);
        FakeClock clock;
        const NotificationRequest reminder
            = request(QStringLiteral("agent.reminder.T.15"), clock.now().addSecs(3600));
        const NotificationRequest app
            = request(QStringLiteral("miniapp/app.x/tea"), clock.now().addSecs(7200));
        {
            Rig rig = make(clock);
            add(*rig.center, reminder);
            add(*rig.center, app);
            // Due at once, so it is shown and recorded as delivered; the file then has entries in
            // both lists before the bad record goes in.
            add(*rig.center, request(QStringLiteral("shown"), clock.now()));
        }
        QFile file(this->file());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        QJsonArray records = root.value(list).toArray();
        // The record may be a bare value such as 42, and a QJsonDocument holds an array or an
        // object, so it is parsed inside brackets and taken out again. At index 0 it stands before
        // the good records, so a loader that stopped at it would lose them.
        records.insert(0, QJsonDocument::fromJson("[" + record + "]").array().first());
        root.insert(list, records);
        const QByteArray spliced = QJsonDocument(root).toJson();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(spliced);
        file.close();

        {
            Rig rig = make(clock, false);
            const NotificationCenter::LoadReport report = rig.center->loadReport();
            QVERIFY(!report.unreadable);
            QCOMPARE(report.skippedRecords, 1);
            QCOMPARE(rig.center->pendingRequests(), (QList<NotificationRequest> {reminder, app}));
            QCOMPARE(rig.center->deliveredNotifications().size(), 1);
            QFile aside(report.movedAsidePath);
            QVERIFY(aside.open(QIODevice::ReadOnly));
            QCOMPARE(aside.readAll(), spliced);
        } // stopped before any change: what read is on disk all the same
        Rig rig = make(clock);
        QCOMPARE(rig.center->loadReport().skippedRecords, 0);
        QVERIFY(rig.center->loadReport().movedAsidePath.isEmpty());
        QCOMPARE(rig.center->pendingRequests(), (QList<NotificationRequest> {reminder, app}));
        QCOMPARE(rig.center->deliveredNotifications().size(), 1);
    }

    // A fire date the file cannot write as ISO-8601 is refused, never saved as a record that
    // does not read back.
    void aFireDateTheFileCannotHoldIsRefused_data()
    {
        QTest::addColumn<QDateTime>("fireDate");
        // The first day that needs five digits for its year. The next row is the last day before
        // year 1, as QDate has no year 0.
        QTest::newRow("after the year 9999") << QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("before the year 1") << QDateTime(QDate(-1, 12, 31), QTime(0, 0), Qt::UTC);
        QTest::newRow("none") << QDateTime();
    }
    void aFireDateTheFileCannotHoldIsRefused()
    {
        QFETCH(QDateTime, fireDate);
        FakeClock clock;
        {
            Rig rig = make(clock);
            add(*rig.center, request(QStringLiteral("kept"), clock.now().addSecs(60)));
            NotificationRequest far = request(QStringLiteral("far"), clock.now());
            // Set directly on a request that is otherwise good, so the date alone can be the
            // ground for the refusal.
            far.trigger.fireDate = fireDate;
            QVERIFY(!QCoro::waitFor(rig.center->add(far)));
            QCOMPARE(rig.center->pendingRequests().size(), 1);
        }
        // The last second with a four-digit year is accepted, which puts the limit between it and
        // the first row's date, one second later.
        const QDateTime latest(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
        Rig rig = make(clock);
        QVERIFY(QCoro::waitFor(rig.center->add(request(QStringLiteral("latest"), latest))));
        QCOMPARE(make(clock).center->loadReport().skippedRecords, 0);
        QCOMPARE(rig.center->pendingRequests().size(), 2);
    }

    // Takes one due request through three states of the service: absent, present but refusing, and
    // working. It stays pending through the first two, is tried again as RetryInterval passes, and
    // is not repeated once it has been shown.
    void absentOrFailingServiceIsTriedAgain()
    {
        FakeClock clock;
        Rig rig = make(clock);
        rig.service->available = false;
        QCOMPARE(QCoro::waitFor(rig.center->accessStatus()), NotificationAccessStatus::Denied);
        add(*rig.center, request(QStringLiteral("a"), clock.now().addSecs(60)));
        clock.advance(61s);
        QVERIFY(rig.service->shown.isEmpty());
        QCOMPARE(rig.center->pendingRequests().size(), 1); // not lost

        rig.service->available = true;
        rig.service->refuse = true;
        clock.advance(NotificationCenter::RetryInterval);
        QVERIFY(rig.service->shown.isEmpty());

        rig.service->refuse = false;
        QCOMPARE(QCoro::waitFor(rig.center->accessStatus()), NotificationAccessStatus::Allowed);
        clock.advance(NotificationCenter::RetryInterval);
        QCOMPARE(rig.service->shown.size(), 1);
        clock.advance(10min);
        QCOMPARE(rig.service->shown.size(), 1);
        QVERIFY(rig.center->pendingRequests().isEmpty());
    }

    // Ends three shown notices in three ways: by a button, by closing, and by removal through the
    // centre. Only the button reaches the delegate, and none of the three is left on the delivered
    // list.
    void answersReachTheDelegateAndRemovalsClose()
    {
        FakeClock clock;
        Rig rig = make(clock);
        RecordingDelegate delegate;
        rig.center->setDelegate(&delegate);
        for (const char *id : {"a", "b", "c"})
            add(*rig.center, request(QString::fromLatin1(id), clock.now()));
        QCOMPARE(rig.service->shown.size(), 3);
        // The service's numeric ids are what its signals carry; the centre has to turn them back
        // into requests.
        const uint a = rig.service->find(QStringLiteral("a"))->id;
        const uint b = rig.service->find(QStringLiteral("b"))->id;
        const uint c = rig.service->find(QStringLiteral("c"))->id;

        rig.service->invoke(a, QStringLiteral("DONE"));
        QCOMPARE(delegate.responses.size(), 1);
        QCOMPARE(delegate.responses.first().actionIdentifier, QStringLiteral("DONE"));
        QCOMPARE(delegate.responses.first().request.identifier, QStringLiteral("a"));
        QCOMPARE(delegate.responses.first()
                     .request.content.userInfo.value(QStringLiteral("offsetMinutes"))
                     .toInt(),
                 15);

        rig.service->dismiss(b); // closing is no answer
        QCOMPARE(delegate.responses.size(), 1);

        // c is closed at the service by its numeric id; gone names nothing and is passed over.
        rig.center->removeDeliveredNotifications({QStringLiteral("c"), QStringLiteral("gone")});
        QVERIFY(rig.service->closeCalls.contains(c));
        QVERIFY(rig.center->deliveredNotifications().isEmpty());

        // Another program's notification id is not ours.
        rig.service->invoke(999, NotificationResponse::DefaultActionIdentifier);
        QCOMPARE(delegate.responses.size(), 1);
    }

    void buttonsStillWorkAfterARestart()
    {
        FakeClock clock;
        uint id = 0;
        {
            Rig rig = make(clock);
            add(*rig.center, request(QStringLiteral("a"), clock.now()));
            id = rig.service->shown.first().id;
        }
        // This service is new and has shown nothing itself, so the signal is emitted by hand with
        // the id the earlier one gave out. The centre can match it to a request only through what
        // was saved with the delivered record.
        Rig rig = make(clock);
        RecordingDelegate delegate;
        rig.center->setDelegate(&delegate);
        QCOMPARE(rig.center->deliveredNotifications().size(), 1);
        Q_EMIT rig.service->actionInvoked(id, NotificationResponse::DefaultActionIdentifier);
        QCOMPARE(delegate.responses.size(), 1);
        QCOMPARE(delegate.responses.first().request.identifier, QStringLiteral("a"));
    }

    // Both fall due at 60 s, so once the clock has passed that, only the removal accounts for a
    // not showing. The restart then proves that neither is still pending in the file: a was
    // removed and b delivered.
    void removingPendingRequests()
    {
        FakeClock clock;
        Rig rig = make(clock);
        add(*rig.center, request(QStringLiteral("a"), clock.now().addSecs(60)));
        add(*rig.center, request(QStringLiteral("b"), clock.now().addSecs(60)));
        rig.center->removePendingRequests({QStringLiteral("a")});
        clock.advance(2min);
        QCOMPARE(rig.service->openTexts(), QStringList {QStringLiteral("b: body of b")});
        Rig restarted = make(clock);
        QVERIFY(restarted.center->pendingRequests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestNotificationCenter)
#include "tst_notificationcenter.moc"
