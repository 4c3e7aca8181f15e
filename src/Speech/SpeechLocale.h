#pragma once

#include "Platform/Files/SettingsKeys.h"
#include "Platform/Input/KeyboardLayout.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The recognition language: the user's "speechLocaleId" choice, or in automatic mode a guess
// from the keyboard layout and the preferred languages, among the languages that have a
// recogniser on this computer. Also the choices of the Voice settings pane.
//
// Locales are identifiers with a hyphen: "en-US", "ru-RU".
class SpeechLocale
{
public:
    static inline const QString StoredIdKey = SettingsKeys::SpeechLocaleId;
    static inline const QString AutoId = SettingsKeys::DefaultSpeechLocaleId;

    // Everything the choice depends on, so that it can be made on given facts.
    struct Context
    {
        QString storedId = AutoId;
        // activeKeyboardLanguageCode()
        std::optional<QString> keyboardLocaleId;
        // Most preferred first, as the system lists them.
        QStringList preferredLanguages;
        QString currentLocaleId;
        // The languages with an installed recogniser.
        QStringList supportedLocales;

        // The facts of this computer and user now.
        static Context system();
    };

    struct Option
    {
        QString id;
        QString title;
        friend bool operator==(const Option &, const Option &) = default;
    };

    // The "speechLocaleId" user default; "auto" when absent or empty.
    static QString storedId();
    // The language of the next capture: the stored choice when it has a recogniser here, else
    // the automatic choice, else "en-US".
    static QString resolve();
    static QString resolve(const Context &context);
    // The automatic choice among the supported languages, if any is supported.
    static std::optional<QString> preferredSupported(const Context &context);

    // The locale the current keyboard layout stands for.
    static std::optional<QString> activeKeyboardLanguageCode();
    // The layout as an input-source identifier that languageCode() reads: "xkb." followed by the
    // layout's language in the words of the layout-name table ("ru" gives "xkb.russian", "gb"
    // "xkb.british"), or by the XKB code itself for other layouts ("lt" gives "xkb.lt").
    static QString inputSourceId(const KeyboardLayout &layout);
    // Maps an input-source identifier by the layout-name table, else by a trailing ".xx" or
    // ".xx-yy".
    static std::optional<QString> languageCode(const QString &inputSourceId);

    // "Auto (keyboard + system)" first, then each language with a recogniser, once, labelled
    // with its name and identifier: the usual candidates and the preferred languages in their
    // order, then any other the recogniser has.
    static QList<Option> pickerOptions();
    static QList<Option> pickerOptions(const Context &context);
    // "English (United States)" for "en-US"; the language alone, or the identifier itself, where
    // Qt knows no more.
    static QString languageName(const QString &id);
};
