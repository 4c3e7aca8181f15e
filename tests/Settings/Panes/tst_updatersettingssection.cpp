/*
 * Tests the updates section against a real Updater with a version but no feed, its settings kept
 * in a temporary folder. The section copies the two automatic switches when it is made and
 * afterwards passes its own changes on to the updater, but does not follow changes made there.
 * Whether a check is possible is different: that follows the updater live and is announced by a
 * signal. The updater and the shared defaults must therefore be in place before a section is
 * built.
 */
#include "Platform/Files/Defaults.h"
#include "Platform/Updates/Updater.h"
#include "Settings/Panes/UpdaterSettingsSectionModel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Updates: the version row, the check button that follows whether the updater can check, and
// the two automatic switches, coupled so that no download is left on without checks.
class TestUpdaterSettingsSection : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Defaults> m_defaults;
    // The sections in the tests hold a plain pointer to it; as locals they end before cleanup()
    // resets it.
    std::unique_ptr<Updater> m_updater;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_defaults = std::make_unique<Defaults>(m_dir->filePath(QStringLiteral("defaults.json")));
        // Shared before the updater is made, because the updater takes its settings, such as the
        // feed address, from the shared defaults and is given none here.
        Defaults::setShared(m_defaults.get());
        Updater::Options options;
        options.currentVersion = QStringLiteral("1.0.0");
        m_updater = std::make_unique<Updater>(options, nullptr, nullptr);
    }

    void cleanup()
    {
        // The updater goes before the defaults it works with are unset.
        m_updater.reset();
        Defaults::setShared(nullptr);
    }

    // The columns are QVariant because either value may be absent or of another type. Each part
    // falls back to "?" by itself, so a missing version with build 181 gives "? (181)".
    void versionLabel_data()
    {
        QTest::addColumn<QVariant>("shortVersion");
        QTest::addColumn<QVariant>("build");
        QTest::addColumn<QString>("label");
        QTest::newRow("both") << QVariant(u"0.1.0"_qs) << QVariant(u"181"_qs) << "0.1.0 (181)";
        QTest::newRow("no version") << QVariant() << QVariant(u"181"_qs) << "? (181)";
        QTest::newRow("no build") << QVariant(u"0.1.0"_qs) << QVariant() << "0.1.0 (?)";
        QTest::newRow("neither") << QVariant() << QVariant() << "? (?)";
        // A number is not taken as a version, and an empty text counts as missing.
        QTest::newRow("not text") << QVariant(7) << QVariant(u""_qs) << "? (?)";
    }

    void versionLabel()
    {
        QFETCH(QVariant, shortVersion);
        QFETCH(QVariant, build);
        QFETCH(QString, label);
        QCOMPARE(UpdaterSettingsSectionModel::versionLabel(shortVersion, build), label);
    }

    // The coupling works one way. Turning checks off also turns downloads off, in the section and
    // in the updater, while turning checks on does not bring downloads back.
    void checksOffTurnsDownloadsOff()
    {
        m_updater->setAutomaticallyChecksForUpdates(true);
        m_updater->setAutomaticallyDownloadsUpdates(true);
        UpdaterSettingsSectionModel section(m_updater.get());
        QVERIFY(section.automaticallyChecksForUpdates());
        QVERIFY(section.automaticallyDownloadsUpdates());

        QSignalSpy downloads(&section,
                             &UpdaterSettingsSectionModel::automaticallyDownloadsUpdatesChanged);
        section.setAutomaticallyChecksForUpdates(false);
        QVERIFY(!m_updater->automaticallyChecksForUpdates());
        QVERIFY(!section.automaticallyDownloadsUpdates());
        QVERIFY(!m_updater->automaticallyDownloadsUpdates());
        // The coupled switch announces its own change, once, so that a view bound to it follows.
        QCOMPARE(downloads.count(), 1);

        // checks on again: downloads stay off until the user turns them on
        section.setAutomaticallyChecksForUpdates(true);
        QVERIFY(m_updater->automaticallyChecksForUpdates());
        QVERIFY(!section.automaticallyDownloadsUpdates());
        section.setAutomaticallyDownloadsUpdates(true);
        QVERIFY(m_updater->automaticallyDownloadsUpdates());
    }

    void switchesStartFromTheUpdaterWhenMade()
    {
        m_updater->setAutomaticallyChecksForUpdates(false);
        // The copy is made here: checks are off at this moment, and the section keeps showing
        // that.
        UpdaterSettingsSectionModel section(m_updater.get());
        QVERIFY(!section.automaticallyChecksForUpdates());
        // a change the updater makes later shows in the next settings window only
        m_updater->setAutomaticallyChecksForUpdates(true);
        QVERIFY(!section.automaticallyChecksForUpdates());
        // A second section, made now, reads the updater anew and sees the switch on.
        QVERIFY(UpdaterSettingsSectionModel(m_updater.get()).automaticallyChecksForUpdates());
    }

    void checkButtonFollowsTheUpdater()
    {
        UpdaterSettingsSectionModel section(m_updater.get());
        QVERIFY(!section.canCheckForUpdates()); // no feed set up
        QCOMPARE(section.feedNote(), UpdaterSettingsSectionModel::NoFeedNote);

        QSignalSpy changed(&section, &UpdaterSettingsSectionModel::canCheckForUpdatesChanged);
        // Storing an address is enough; nothing is called on the section or the updater. The
        // signal has already come once when setValue() returns, so no waiting is needed.
        m_defaults->setValue(Updater::FeedUrlKey, u"https://updates.example/feed.json"_qs);
        QCOMPARE(changed.count(), 1);
        QVERIFY(section.canCheckForUpdates());
        QCOMPARE(section.feedNote(), QString());
    }
};

QTEST_GUILESS_MAIN(TestUpdaterSettingsSection)
#include "tst_updatersettingssection.moc"
