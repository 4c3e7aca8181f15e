/*
 * Drives the activity store the way mini apps would, by adding, changing and removing activities,
 * and checks what follows from each change: the sorted list, the home strip, the signals, and the
 * media shown by the shared remote. When one app starts to play, the store pauses the other
 * through the installed web view keeper, here one that records the calls. Sessions with an end
 * leave the strip by a timer on the faked clock. Clock, store and keeper are set up anew around
 * each test because the remote and the keeper's installation are shared by the whole process.
 */
#include "FakeClock.h"
#include "MiniApps/Activities/MiniAppActivityStore.h"
#include "MiniApps/MiniAppMediaRemote.h"
#include "RecordingWebViewKeeper.h"

#include <QSignalSpy>
#include <QTest>

namespace {

MiniAppActivity session(const QString &app, const QString &id, const QString &title)
{
    MiniAppActivity a;
    a.appId = app;
    a.activityId = id;
    a.title = title;
    return a;
}

MiniAppActivity media(const QString &app, const QString &id, const QString &title, bool playing)
{
    MiniAppActivity a = session(app, id, title);
    a.kind = MiniAppActivity::Kind::Media;
    a.isPlaying = playing;
    return a;
}

QStringList ids(const QList<MiniAppActivity> &list)
{
    QStringList out;
    for (const MiniAppActivity &a : list)
        out.append(a.id());
    return out;
}

} // namespace

class TestMiniAppActivityStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The clock is faked before the store exists and released after it, so the store never
        // lives with the real one.
        m_clock = std::make_unique<ScopedFakeClock>();
        m_store = std::make_unique<MiniAppActivityStore>();
        MiniAppWebViewKeeping::install(&m_keeper);
        m_keeper.paused.clear();
    }
    void cleanup()
    {
        MiniAppWebViewKeeping::install(nullptr);
        m_store.reset();
        m_clock.reset();
        // The remote outlives the store; without this the media of one test would still be current
        // in the next.
        MiniAppMediaRemote::shared().sync({});
    }

    void upsertReplacesByIdentity()
    {
        m_store->upsert(session(QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("One")));
        m_store->upsert(session(QStringLiteral("b"), QStringLiteral("t"), QStringLiteral("Two")));
        MiniAppActivity changed
            = session(QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("Three"));
        changed.detail = QStringLiteral("again");
        // Created after the first two calls, so it counts just the change and its repetition.
        QSignalSpy spy(m_store.get(), &MiniAppActivityStore::activitiesChanged);
        m_store->upsert(changed);
        QCOMPARE(m_store->activities().size(), 2);
        // Still two entries: "Three" took the place of "One", and it sorts before "Two".
        QCOMPARE(ids(m_store->activities()),
                 (QStringList {QStringLiteral("a|t"), QStringLiteral("b|t")}));
        QCOMPARE(m_store->activities().first().detail,
                 std::optional<QString>(QStringLiteral("again")));
        QCOMPARE(spy.size(), 1);
        // the same activity again changes nothing
        m_store->upsert(changed);
        QCOMPARE(spy.size(), 1);
    }

    // One app's activities are bounded; changing one it has, and other apps, are not held up.
    void eachAppHasRoomForItsOwnActivitiesOnly()
    {
        const QString a = QStringLiteral("a");
        const QString title = QStringLiteral("Timer");
        for (int i = 0; i < MiniAppActivityStore::MaxActivitiesPerApp; ++i)
            QVERIFY(m_store->upsert(session(a, QString::number(i), title)));
        // The limit concerns new identities. Changing "0" adds none and is accepted at the limit,
        // and app "b" is counted separately, hence one more than the limit in total.
        QVERIFY(!m_store->admits(a, QStringLiteral("one more")));
        QVERIFY(!m_store->upsert(session(a, QStringLiteral("one more"), title)));
        QVERIFY(m_store->upsert(session(a, QStringLiteral("0"), QStringLiteral("Changed"))));
        QVERIFY(m_store->upsert(session(QStringLiteral("b"), QStringLiteral("0"), title)));
        QCOMPARE(m_store->activities().size(), MiniAppActivityStore::MaxActivitiesPerApp + 1);

        // Frees one place, after which the identity refused above is let in. This needs a limit of
        // at least four, or there would be no "3" to remove.
        m_store->remove(a, QStringLiteral("3"));
        QVERIFY(m_store->upsert(session(a, QStringLiteral("one more"), title)));
    }

    void sortsByTitleWithPlayingMediaFirst()
    {
        m_store->upsert(session(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("Beta")));
        m_store->upsert(session(QStringLiteral("a"), QStringLiteral("2"), QStringLiteral("alpha")));
        // By character codes "Beta" would come first, as capitals precede small letters; the order
        // ignores case.
        QCOMPARE(m_store->activities().first().title, QStringLiteral("alpha"));

        // of two media activities the playing one first, whatever the titles
        MiniAppActivityStore players;
        players.upsert(
            media(QStringLiteral("r"), QStringLiteral("m1"), QStringLiteral("Aa"), false));
        players.upsert(
            media(QStringLiteral("r"), QStringLiteral("m2"), QStringLiteral("Zz"), true));
        QCOMPARE(ids(players.activities()),
                 (QStringList {QStringLiteral("r|m2"), QStringLiteral("r|m1")}));
    }

    void mixedSessionsAndMediaNeverFail()
    {
        // the rule orders such a mix only partly; any input must sort without harm
        for (int i = 0; i < 40; ++i) {
            // Playing decides between two media, the title in other pairs, and that can run in a
            // circle: playing media "Z" goes before paused media "A", "A" before session "M", and
            // "M" before "Z". A sort such as std::sort requires a consistent order and may
            // misbehave with this one, so the mix is built to provoke it.
            const QString n = QString::number(i);
            if (i % 3 == 0)
                m_store->upsert(
                    media(QStringLiteral("app") + n, n, QString::number(97 - i), i % 2));
            else
                m_store->upsert(session(QStringLiteral("app") + n, n, QString::number(i * 7 % 13)));
        }
        QCOMPARE(m_store->activities().size(), 40);
    }

    void oneAppsMediaPlaysAtATime()
    {
        m_store->upsert(
            media(QStringLiteral("a"), QStringLiteral("radio"), QStringLiteral("A"), true));
        m_store->upsert(
            media(QStringLiteral("b"), QStringLiteral("radio"), QStringLiteral("B"), true));

        // The pause reaches the page through the keeper, and the store marks the activity as not
        // playing by itself, without waiting for the page to report back.
        QCOMPARE(m_keeper.paused, QStringList {QStringLiteral("a|radio")});
        // Looked up by app, since the playing media of "b" now sorts ahead of it.
        const auto a
            = std::find_if(m_store->activities().cbegin(), m_store->activities().cend(),
                           [](const MiniAppActivity &x) { return x.appId == QLatin1String("a"); });
        QVERIFY(!a->isPlaying);
        QCOMPARE(ids(m_store->homeStripActivities()), QStringList {QStringLiteral("b|radio")});
        QCOMPARE(MiniAppMediaRemote::shared().currentMedia()->appId, QStringLiteral("b"));

        // a second track of the same app pauses nothing
        m_keeper.paused.clear();
        m_store->upsert(
            media(QStringLiteral("b"), QStringLiteral("other"), QStringLiteral("C"), true));
        // The limit of one player holds between apps; within an app, the page decides what sounds.
        QVERIFY(m_keeper.paused.isEmpty());
    }

    void homeStripShowsEveryMediaWhileNonePlays()
    {
        m_store->upsert(
            media(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("A"), false));
        m_store->upsert(
            media(QStringLiteral("b"), QStringLiteral("1"), QStringLiteral("B"), false));
        m_store->upsert(session(QStringLiteral("c"), QStringLiteral("1"), QStringLiteral("C")));
        // Paused media are hidden from the strip only while another plays; sessions are listed
        // either way.
        QCOMPARE(m_store->homeStripActivities().size(), 3);
    }

    void endedSessionLeavesTheHomeStripAtItsEnd()
    {
        MiniAppActivity timer
            = session(QStringLiteral("f"), QStringLiteral("focus"), QStringLiteral("Focus"));
        timer.endsAt = m_clock->now().addSecs(90);
        m_store->upsert(timer);
        QCOMPARE(m_store->homeStripActivities().size(), 1);

        // Watches the strip's own signal, because the list of activities does not change when a
        // session ends.
        QSignalSpy strip(m_store.get(), &MiniAppActivityStore::homeStripChanged);
        m_clock->advance(std::chrono::seconds(89));
        // One second before the end nothing may happen; the next second brings exactly one signal.
        QCOMPARE(strip.size(), 0);
        m_clock->advance(std::chrono::seconds(1));
        QCOMPARE(strip.size(), 1);
        QVERIFY(m_store->homeStripActivities().isEmpty());
        QCOMPARE(m_store->activities().size(), 1); // kept until the page clears it
        // The timer for the end is used up and not set again, although the ended session is still
        // in the list.
        QCOMPARE(m_clock->pendingCount(), 0);
    }

    void removals()
    {
        m_store->upsert(session(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("A1")));
        m_store->upsert(session(QStringLiteral("a"), QStringLiteral("2"), QStringLiteral("A2")));
        m_store->upsert(
            media(QStringLiteral("b"), QStringLiteral("1"), QStringLiteral("B1"), true));

        QSignalSpy spy(m_store.get(), &MiniAppActivityStore::activitiesChanged);
        m_store->remove(QStringLiteral("a"), QStringLiteral("9"));
        m_store->removeAll(QStringLiteral("nobody"));
        // Removing what is not there, an unknown activity or an unknown app, must not wake
        // listeners.
        QCOMPARE(spy.size(), 0);

        m_store->remove(QStringLiteral("a"), QStringLiteral("1"));
        QCOMPARE(ids(m_store->activities()),
                 (QStringList {QStringLiteral("a|2"), QStringLiteral("b|1")}));
        m_store->removeAll(QStringLiteral("b"));
        QCOMPARE(ids(m_store->activities()), QStringList {QStringLiteral("a|2")});
        // With the last media gone the remote has to let go of it as well, or it would go on
        // offering controls for a removed activity.
        QVERIFY(!MiniAppMediaRemote::shared().currentMedia());
    }

    void nowPlayingPicksPlayingMediaFirst_data()
    {
        QTest::addColumn<QList<MiniAppActivity>>("activities");
        QTest::addColumn<QString>("expected");
        const auto m = [](const char *id, bool playing) {
            return media(QStringLiteral("app"), QString::fromLatin1(id), QStringLiteral("T"),
                         playing);
        };
        const MiniAppActivity s
            = session(QStringLiteral("app"), QStringLiteral("s"), QStringLiteral("S"));
        QTest::newRow("none") << QList<MiniAppActivity> {} << QString();
        QTest::newRow("sessions only") << QList<MiniAppActivity> {s} << QString();
        // The session in front is passed over; with nothing playing, the first media in list order
        // is taken.
        QTest::newRow("first media")
            << QList<MiniAppActivity> {s, m("1", false), m("2", false)} << QStringLiteral("app|1");
        QTest::newRow("the playing one")
            << QList<MiniAppActivity> {m("1", false), m("2", true)} << QStringLiteral("app|2");
    }

    void nowPlayingPicksPlayingMediaFirst()
    {
        QFETCH(QList<MiniAppActivity>, activities);
        QFETCH(QString, expected);
        const std::optional<MiniAppActivity> picked = MiniAppMediaRemote::pickMedia(activities);
        // No pick is compared as an empty string, which cannot be mistaken for an identity, as
        // that contains at least the "|".
        QCOMPARE(picked ? picked->id() : QString(), expected);
    }

private:
    // Held by pointer so that init and cleanup decide when each one starts and ends.
    std::unique_ptr<ScopedFakeClock> m_clock;
    std::unique_ptr<MiniAppActivityStore> m_store;
    RecordingWebViewKeeper m_keeper;
};

QTEST_GUILESS_MAIN(TestMiniAppActivityStore)
#include "tst_miniappactivitystore.moc"
