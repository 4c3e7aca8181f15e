#include "Platform/Files/Defaults.h"
#include "Speech/SpeechLocale.h"

#include <QTemporaryDir>
#include <QtTest>

using Context = SpeechLocale::Context;
using Option = SpeechLocale::Option;
using OptionalId = std::optional<QString>;

Q_DECLARE_METATYPE(Context)
Q_DECLARE_METATYPE(OptionalId)

namespace {

Context context(const QString &stored, const OptionalId &keyboard, const QStringList &preferred,
                const QString &current, const QStringList &supported)
{
    return Context {stored, keyboard, preferred, current, supported};
}

const QStringList EnglishAndRussian {QStringLiteral("en-US"), QStringLiteral("ru-RU")};
const QStringList EnglishOnly {QStringLiteral("en-US")};

} // namespace

class TestSpeechLocale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resolve_data()
    {
        QTest::addColumn<Context>("context");
        QTest::addColumn<QString>("expected");

        const OptionalId ru = QStringLiteral("ru-RU");
        QTest::newRow("auto: the keyboard comes before the preferred languages")
            << context("auto", ru, {"en-US"}, "en-US", EnglishAndRussian) << "ru-RU";
        QTest::newRow("an empty choice is automatic")
            << context("", ru, {"en-US"}, "", EnglishAndRussian) << "ru-RU";
        QTest::newRow("a stored choice beats the keyboard")
            << context("de-DE", ru, {}, "", {"de-DE", "ru-RU"}) << "de-DE";
        QTest::newRow("a stored choice without a recogniser falls back to the automatic one")
            << context("de-DE", ru, {"en-US"}, "", EnglishAndRussian) << "ru-RU";
        QTest::newRow("... and to en-US when nothing else is supported either")
            << context("ru-RU", ru, {"ru-RU"}, "ru-RU", {}) << "en-US";
        QTest::newRow("a stored choice in the recogniser's spelling")
            << context("EN_us", std::nullopt, {}, "", EnglishAndRussian) << "en-US";
        QTest::newRow("a stored choice is read with a hyphen")
            << context("ru_RU", std::nullopt, {}, "", EnglishAndRussian) << "ru-RU";
        QTest::newRow("auto: Russian keyboard without a Russian recogniser")
            << context("auto", ru, {}, "", EnglishOnly) << "en-US";
        QTest::newRow("auto: a preferred language with an underscore")
            << context("auto", std::nullopt, {"en_GB"}, "", {"en-US", "en-GB"}) << "en-GB";
        QTest::newRow("auto: same language, other country")
            << context("auto", std::nullopt, {"de-AT"}, "", {"en-US", "de-DE"}) << "de-DE";
        QTest::newRow("auto: the current locale before any supported one")
            << context("auto", std::nullopt, {"ja-JP"}, "de-DE", {"en-US", "de-DE"}) << "de-DE";
        QTest::newRow("auto: an identifier in other case")
            << context("auto", QStringLiteral("EN-us"), {}, "", {"fr-FR", "en-US"}) << "en-US";
        QTest::newRow("auto: nothing supported at all")
            << context("auto", ru, {"ru-RU"}, "ru-RU", {}) << "en-US";
    }

    void resolve()
    {
        QFETCH(Context, context);
        QFETCH(QString, expected);
        QCOMPARE(SpeechLocale::resolve(context), expected);
    }

    void storedChoiceComesFromTheDefaults()
    {
        QTemporaryDir dir;
        Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
        Defaults::setShared(&defaults);
        QCOMPARE(SpeechLocale::storedId(), QStringLiteral("auto"));
        defaults.setValue(QStringLiteral("speechLocaleId"), QStringLiteral("  "));
        QCOMPARE(SpeechLocale::storedId(), QStringLiteral("auto"));
        // The US English model is installed wherever Brimlet is built.
        defaults.setValue(QStringLiteral("speechLocaleId"), QStringLiteral(" en_US "));
        QCOMPARE(SpeechLocale::resolve(), QStringLiteral("en-US"));
        Defaults::setShared(nullptr);
    }

    void languageCodeFromInputSource_data()
    {
        QTest::addColumn<QString>("inputSourceId");
        QTest::addColumn<OptionalId>("expected");

        QTest::newRow("Russian") << "org.example.keylayout.Russian" << OptionalId("ru-RU");
        QTest::newRow("Russian phonetic")
            << "org.example.keylayout.Russian-Phonetic" << OptionalId("ru-RU");
        QTest::newRow("ABC") << "org.example.keylayout.ABC" << OptionalId("en-US");
        QTest::newRow("Australian before US")
            << "org.example.keylayout.Australian" << OptionalId("en-AU");
        QTest::newRow("British") << "org.example.keylayout.British" << OptionalId("en-GB");
        QTest::newRow("trailing two letters") << "org.example.layout.lt" << OptionalId("lt");
        QTest::newRow("trailing language and country")
            << "org.example.layout.pt-br" << OptionalId("pt-br");
        QTest::newRow("nothing to go by") << "org.example.layout.dvorak" << OptionalId();
        QTest::newRow("empty") << "" << OptionalId();
    }

    void languageCodeFromInputSource()
    {
        QFETCH(QString, inputSourceId);
        QFETCH(OptionalId, expected);
        QCOMPARE(SpeechLocale::languageCode(inputSourceId), expected);
    }

    void languageCodeFromXkbLayout_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<OptionalId>("expected");

        QTest::newRow("ru") << "ru"
                            << "" << OptionalId("ru-RU");
        QTest::newRow("ru phonetic") << "ru"
                                     << "phonetic" << OptionalId("ru-RU");
        QTest::newRow("us dvorak") << "us"
                                   << "dvorak" << OptionalId("en-US");
        QTest::newRow("gb") << "gb"
                            << "" << OptionalId("en-GB");
        QTest::newRow("au") << "au"
                            << "" << OptionalId("en-AU");
        QTest::newRow("ua is Ukrainian") << "ua"
                                         << "" << OptionalId("uk-UA");
        QTest::newRow("se is Swedish") << "se"
                                       << "" << OptionalId("sv-SE");
        QTest::newRow("br is Brazilian Portuguese") << "br"
                                                    << "" << OptionalId("pt-BR");
        QTest::newRow("ca is French") << "ca"
                                      << "" << OptionalId("fr-FR");
        QTest::newRow("ca eng is English") << "ca"
                                           << "eng" << OptionalId("en-CA");
        QTest::newRow("unlisted two-letter layout") << "lt"
                                                    << "" << OptionalId("lt");
        QTest::newRow("unlisted longer layout") << "epo"
                                                << "" << OptionalId();
    }

    void languageCodeFromXkbLayout()
    {
        QFETCH(QString, layout);
        QFETCH(QString, variant);
        QFETCH(OptionalId, expected);
        QCOMPARE(SpeechLocale::languageCode(SpeechLocale::inputSourceId({layout, variant})),
                 expected);
    }

    void pickerListsAutoThenEachAvailableLanguageOnce()
    {
        Context facts;
        facts.preferredLanguages = {"de_DE", "nl-NL", "en-US", "nl-NL"};
        // a model for a language neither usual nor preferred is offered too, at the end
        facts.supportedLocales = {"nl-NL", "de-DE", "en-US", "fi-FI"};
        const QList<Option> expected {
            {"auto", "Auto (keyboard + system)"},   {"en-US", "English (United States) (en-US)"},
            {"de-DE", "German (Germany) (de-DE)"},  {"nl-NL", "Dutch (Netherlands) (nl-NL)"},
            {"fi-FI", "Finnish (Finland) (fi-FI)"},
        };
        QCOMPARE(SpeechLocale::pickerOptions(facts), expected);
    }
};

QTEST_GUILESS_MAIN(TestSpeechLocale)
#include "tst_speechlocale.moc"
