/*
 * Tests the Voice pane's language picker: which row is selected, what a choice stores, and which
 * languages the help names. Rows come either from setOptions(), with a list the test controls, or
 * from reload(), which takes what this computer offers. The selection is worked out from the id in
 * the shared defaults, with row 0 when nothing is stored and -1 when the stored id has no row.
 * Each test therefore has to start with an empty defaults file.
 */
#include "Platform/Files/Defaults.h"
#include "Settings/Panes/VoiceSettingsPaneModel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestVoiceSettingsPane : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole run, unlike the file in it, which init() removes.
    QTemporaryDir m_dir;
    std::unique_ptr<Defaults> m_defaults;

private Q_SLOTS:
    void init()
    {
        // Removed before the new Defaults opens the same path, or a language stored by one test
        // would be the starting choice of the next.
        QFile::remove(m_dir.filePath(QStringLiteral("defaults.json")));
        m_defaults = std::make_unique<Defaults>(m_dir.filePath(QStringLiteral("defaults.json")));
        Defaults::setShared(m_defaults.get());
    }

    // Only the shared pointer is cleared; the object stays until the next init() replaces it.
    void cleanup() { Defaults::setShared(nullptr); }

    void choosingALanguageStoresItAtOnce()
    {
        VoiceSettingsPaneModel pane;
        // A fixed list, so the rows do not depend on the computer: 0 is auto, 1 is en-US.
        pane.setOptions(
            {{SpeechLocale::AutoId, QStringLiteral("Auto (keyboard + system)")},
             {QStringLiteral("en-US"), QStringLiteral("English (United States) (en-US)")}});
        QCOMPARE(pane.selectedIndex(), 0); // nothing stored: auto
        // Showing row 0 as the default must not write it.
        QVERIFY(!m_defaults->contains(SpeechLocale::StoredIdKey));

        QSignalSpy selection(&pane, &VoiceSettingsPaneModel::selectionChanged);
        pane.setSelectedIndex(1);
        QCOMPARE(m_defaults->value(SpeechLocale::StoredIdKey), QVariant(QStringLiteral("en-US")));
        QCOMPARE(pane.selectedIndex(), 1);
        QCOMPARE(selection.count(), 1);

        // "auto" chosen again is stored, not removed
        pane.setSelectedIndex(0);
        QCOMPARE(m_defaults->value(SpeechLocale::StoredIdKey), QVariant(SpeechLocale::AutoId));

        // With two rows, 5 is out of range: the call is ignored and row 0 stays selected.
        pane.setSelectedIndex(5); // no such row
        QCOMPARE(pane.selectedIndex(), 0);
    }

    void aLanguageNoLongerOfferedStaysStored()
    {
        // Stored before the pane exists, as a choice from an earlier run would be.
        m_defaults->setValue(SpeechLocale::StoredIdKey, QStringLiteral("ru-RU"));
        VoiceSettingsPaneModel pane;
        pane.reload();
        const QList<SpeechLocale::Option> options = pane.options();
        QVERIFY(!options.isEmpty());
        QCOMPARE(options.constFirst().id, SpeechLocale::AutoId);
        QCOMPARE(options.constFirst().title, QStringLiteral("Auto (keyboard + system)"));
        // Titles and options run in step, so one index means the same row in both.
        QCOMPARE(pane.optionTitles().size(), options.size());

        QCOMPARE(pane.selectedIndex(), -1); // no row, nothing rewritten
        // Reloading must leave the stored id alone, so the choice counts again once its row is
        // back.
        QCOMPARE(SpeechLocale::storedId(), QStringLiteral("ru-RU"));
    }

    // The help names the languages the picker offers, and only those: it never sends the user to
    // a language the recogniser does not have.
    void helpSaysWhatIsOffered_data()
    {
        QTest::addColumn<QStringList>("ids"); // beside "auto"
        QTest::addColumn<QStringList>("named");
        QTest::addColumn<QStringList>("unnamed");
        // The unnamed column guards the wording as well: with a single language the help must not
        // invite the user to pick.
        QTest::newRow("English only")
            << QStringList {"en-US"} << QStringList {"English (United States)", "only one"}
            << QStringList {"Russian", "pick"};
        // The help puts Russian first although the ids list English first, so the phrase checks
        // the order too.
        QTest::newRow("English and Russian")
            << QStringList {"en-US", "ru-RU"}
            << QStringList {"Russian (Russia) and English (United States)", "pick it here"}
            << QStringList {"only one"};
        // No ids leaves only the auto row, and the help must then not promise what auto would
        // pick.
        QTest::newRow("no model") << QStringList {} << QStringList {"none is installed"}
                                  << QStringList {"Russian", "Auto picks"};
    }

    void helpSaysWhatIsOffered()
    {
        QFETCH(QStringList, ids);
        QFETCH(QStringList, named);
        QFETCH(QStringList, unnamed);
        SpeechLocale::Context facts;
        facts.supportedLocales = ids;
        VoiceSettingsPaneModel pane;
        QSignalSpy changed(&pane, &VoiceSettingsPaneModel::optionsChanged);
        // The rows are built by pickerOptions() from the given locales, not written by hand, so
        // ids, titles and help are tested together.
        pane.setOptions(SpeechLocale::pickerOptions(facts));
        // One signal for the whole list, not one for each row.
        QCOMPARE(changed.count(), 1);
        for (const QString &text : named)
            QVERIFY2(pane.help().contains(text), qPrintable(pane.help()));
        for (const QString &text : unnamed)
            QVERIFY2(!pane.help().contains(text), qPrintable(pane.help()));
    }

    // What this computer has: the help names no language the picker leaves out.
    void helpOfThisComputerNamesItsLanguages()
    {
        // The result depends on what is installed, so the help is compared with the pane's own
        // titles and not with fixed texts.
        VoiceSettingsPaneModel pane;
        pane.reload();
        const bool russian = pane.optionTitles().filter(u"Russian"_qs).size() > 0;
        // Works both ways: Russian must be named when offered and left out when not.
        QCOMPARE(pane.help().contains(u"Russian"_qs), russian);
        for (const SpeechLocale::Option &option : pane.options()) {
            // Auto is a way of choosing and not a language, so the help owes it no name.
            if (option.id != SpeechLocale::AutoId)
                QVERIFY2(pane.help().contains(SpeechLocale::languageName(option.id)),
                         qPrintable(pane.help()));
        }
    }
};

QTEST_GUILESS_MAIN(TestVoiceSettingsPane)
#include "tst_voicesettingspane.moc"
