/*
 * Turns stored settings, the keyboard layout and the system's languages into one locale identifier
 * that the recogniser has a model for. Context::system() gathers these facts, resolve() tries the
 * stored choice first, and preferredSupported() then walks the candidates in order of preference.
 * The keyboard takes two steps: inputSourceId() puts the XKB code into the words of the layout
 * table, and languageCode() reads those words back as a locale. Identifiers from outside may use
 * underscores or other letter case, so they are hyphenated before lookup and matched without
 * regard to case. The picker draws on the same list of installed recognisers, so it offers no
 * language that resolve() would have to refuse.
 */
#include "Speech/SpeechLocale.h"

#include "Platform/Audio/SpeechRecognizer.h"
#include "Platform/Files/UserSettings.h"
#include "Platform/Text/UnicodeText.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

namespace {

struct LayoutName
{
    // Must be lower case, because it is searched for in an identifier that has already been
    // lower-cased.
    const char16_t *name;
    const char16_t *locale;
};

// Searched from the top; a row matches when the lower-cased identifier contains its name, so
// "australian" must come before "us".
constexpr LayoutName LayoutNames[] = {
    {u"russian", u"ru-RU"},    {u"ukrainian", u"uk-UA"}, {u"belarusian", u"be-BY"},
    {u"polish", u"pl-PL"},     {u"swedish", u"sv-SE"},   {u"german", u"de-DE"},
    {u"french", u"fr-FR"},     {u"spanish", u"es-ES"},   {u"italian", u"it-IT"},
    {u"portuguese", u"pt-BR"}, {u"chinese", u"zh-CN"},   {u"japanese", u"ja-JP"},
    {u"korean", u"ko-KR"},     {u"arabic", u"ar-SA"},    {u"hebrew", u"he-IL"},
    {u"turkish", u"tr-TR"},    {u"dutch", u"nl-NL"},     {u"finnish", u"fi-FI"},
    {u"norwegian", u"nb-NO"},  {u"danish", u"da-DK"},    {u"czech", u"cs-CZ"},
    {u"slovak", u"sk-SK"},     {u"hungarian", u"hu-HU"}, {u"romanian", u"ro-RO"},
    {u"greek", u"el-GR"},      {u"british", u"en-GB"},   {u"abc", u"en-US"},
    {u"australian", u"en-AU"}, {u"us", u"en-US"},        {u"canadian", u"en-CA"},
    {u"english", u"en-US"},
};

// XKB layout codes whose language the table above names differently. Most XKB layouts are named
// by country, not by language ("ua" is Ukrainian, "se" Swedish), so the trailing-code rule alone
// would guess wrong for them.
struct XkbLayoutName
{
    // Compared for equality with the whole lower-cased code, so the order of these rows does not
    // matter, unlike that of the table above.
    const char16_t *layout;
    // Must be a name that LayoutNames contains: languageCode() finds the locale by this word. For
    // example "at" becomes "xkb.german", which gives "de-DE".
    const char16_t *name;
};
constexpr XkbLayoutName XkbLayoutNames[] = {
    {u"ru", u"russian"},
    {u"ua", u"ukrainian"},
    {u"by", u"belarusian"},
    {u"pl", u"polish"},
    {u"se", u"swedish"},
    {u"de", u"german"},
    {u"at", u"german"},
    {u"fr", u"french"},
    {u"es", u"spanish"},
    {u"latam", u"spanish"},
    {u"it", u"italian"},
    {u"pt", u"portuguese"},
    {u"br", u"portuguese"},
    {u"cn", u"chinese"},
    {u"tw", u"chinese"},
    {u"jp", u"japanese"},
    {u"kr", u"korean"},
    {u"ara", u"arabic"},
    {u"il", u"hebrew"},
    {u"tr", u"turkish"},
    {u"nl", u"dutch"},
    {u"fi", u"finnish"},
    {u"no", u"norwegian"},
    {u"dk", u"danish"},
    {u"cz", u"czech"},
    {u"sk", u"slovak"},
    {u"hu", u"hungarian"},
    {u"ro", u"romanian"},
    {u"gr", u"greek"},
    {u"gb", u"british"},
    {u"au", u"australian"},
    {u"us", u"us"},
    // "ca" is French (Canada); its "eng" variant is English (Canada).
    {u"ca", u"french"},
};

// The fixed start of the picker, before the user's preferred languages.
constexpr const char16_t *PickerLocales[] = {
    u"ru-RU", u"en-US", u"en-GB", u"de-DE", u"fr-FR", u"es-ES", u"it-IT",
    u"pt-BR", u"zh-CN", u"ja-JP", u"ko-KR", u"uk-UA", u"pl-PL", u"sv-SE",
};

// Identifiers are compared as NFC text with a hyphen between their parts.
QString hyphenated(const QString &id)
{
    // Letter case stays as it was: "en_us" becomes "en-us", and supportedSpelling() ignores the
    // difference later.
    return UnicodeText::nfc(id).replace(u'_', u'-');
}

// The language part of an identifier ("en" of "en-US"), when it has one.
QString languageOf(const QString &id)
{
    const QString language = id.section(u'-', 0, 0).toLower();
    // Two or three letters are accepted, so "C", the name of the plain locale, counts as having no
    // language.
    if (language.size() < 2 || language.size() > 3)
        return {};
    for (QChar c : language) {
        if (c < u'a' || c > u'z')
            return {};
    }
    return language;
}

// Returns the recogniser's own spelling rather than the one asked for, since that is the name its
// model is known by. Only the list side is hyphenated here, so callers pass an identifier that
// already is. "en-us" finds an installed "en_US" and returns "en_US".
std::optional<QString> supportedSpelling(const QString &id, const QStringList &supported)
{
    for (const QString &locale : supported) {
        if (hyphenated(locale).compare(id, Qt::CaseInsensitive) == 0)
            return locale;
    }
    return std::nullopt;
}

} // namespace

QString SpeechLocale::languageName(const QString &id)
{
    const QLocale locale(id);
    if (locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage) {
        QString name = QLocale::languageToString(locale.language());
        // QLocale fills in a likely territory for a bare language, so "en" would be labelled as
        // United States English without the test for a hyphen.
        if (id.contains(u'-') && locale.territory() != QLocale::AnyTerritory)
            name += QStringLiteral(" (%1)").arg(QLocale::territoryToString(locale.territory()));
        return name;
    }
    // Qt did not know the full identifier; its first two letters may still name a language.
    const QLocale language(id.left(2));
    if (language.language() != QLocale::C && language.language() != QLocale::AnyLanguage)
        return QLocale::languageToString(language.language());
    return id;
}

SpeechLocale::Context SpeechLocale::Context::system()
{
    Context context;
    context.storedId = SpeechLocale::storedId();
    context.keyboardLocaleId = activeKeyboardLanguageCode();
    context.preferredLanguages = QLocale::system().uiLanguages();
    const QString current = hyphenated(QLocale::system().name());
    // Under a locale such as "C" the field stays empty, and preferredSupported() then finds no
    // match for it.
    if (!languageOf(current).isEmpty())
        context.currentLocaleId = current;
    context.supportedLocales = SpeechRecognizer::installedLocales();
    return context;
}

QString SpeechLocale::storedId()
{
    // A value of nothing but spaces counts as unset, the same as an empty one.
    const QString id = UnicodeText::trimmed(UserSettings::speechLocaleId());
    return id.isEmpty() ? AutoId : UnicodeText::nfc(id);
}

QString SpeechLocale::resolve()
{
    // The automatic choice needs the keyboard as well; a usable stored choice does not.
    const QString stored = storedId();
    // Returning from here saves asking for the keyboard layout and the system's languages.
    // Otherwise the full context is read, and the other overload goes through the stored choice
    // again before the automatic one.
    if (stored != AutoId) {
        if (const auto installed
            = supportedSpelling(hyphenated(stored), SpeechRecognizer::installedLocales()))
            return *installed;
    }
    return resolve(Context::system());
}

QString SpeechLocale::resolve(const Context &context)
{
    // A stored language without a recogniser here (its model was removed, or the defaults came
    // from another computer) falls back to the automatic choice.
    const QString stored = hyphenated(UnicodeText::trimmed(context.storedId));
    if (!stored.isEmpty() && stored != AutoId) {
        if (const auto installed = supportedSpelling(stored, context.supportedLocales))
            return *installed;
    }
    // preferredSupported() gives nothing only when no recogniser is installed at all, so "en-US"
    // is returned in that case alone.
    return preferredSupported(context).value_or(QStringLiteral("en-US"));
}

// Each candidate is tried exactly and then by language before the next one gets its turn, so a
// near match for a preferred language beats an exact match for a later one. With candidates
// "en-GB", "de-DE" and recognisers "de-DE", "en-US" the result is "en-US".
std::optional<QString> SpeechLocale::preferredSupported(const Context &context)
{
    const QStringList &supported = context.supportedLocales;
    QStringList candidates;
    // The keyboard goes first: the layout in use now says more about the next utterance than the
    // order of the system's languages.
    if (context.keyboardLocaleId)
        candidates.append(*context.keyboardLocaleId);
    candidates += context.preferredLanguages;

    // The keyboard's locale is often among the preferred languages too. A repeat has already
    // failed both tests, so skipping it cannot change the result.
    QSet<QString> tried;
    for (const QString &candidate : std::as_const(candidates)) {
        const QString id = hyphenated(candidate);
        if (tried.contains(id))
            continue;
        tried.insert(id);
        if (const auto exact = supportedSpelling(id, supported))
            return exact;
        const QString language = languageOf(id);
        if (language.isEmpty())
            continue;
        // Among several regions of one language the recogniser's own order decides.
        for (const QString &locale : supported) {
            if (languageOf(locale) == language)
                return locale;
        }
    }
    if (const auto current = supportedSpelling(context.currentLocaleId, supported))
        return current;
    // Nothing the user prefers is installed; any recogniser is better than none.
    if (!supported.isEmpty())
        return supported.first();
    return std::nullopt;
}

std::optional<QString> SpeechLocale::activeKeyboardLanguageCode()
{
    const std::optional<KeyboardLayout> layout = KeyboardLayout::current();
    if (!layout)
        return std::nullopt;
    // The result may be a full locale ("ru-RU") or a bare language ("lt"); preferredSupported()
    // takes both.
    return languageCode(inputSourceId(*layout));
}

QString SpeechLocale::inputSourceId(const KeyboardLayout &layout)
{
    const QString code = layout.layout.trimmed().toLower();
    // Has to come before the table, whose "ca" row would make this variant French. "xkb.canadian"
    // leads to "en-CA".
    if (code == u"ca" && layout.variant == u"eng")
        return QStringLiteral("xkb.canadian");
    for (const XkbLayoutName &row : XkbLayoutNames) {
        if (code == row.layout)
            return QStringLiteral("xkb.") + QString::fromUtf16(row.name);
    }
    return QStringLiteral("xkb.") + code;
}

std::optional<QString> SpeechLocale::languageCode(const QString &inputSourceId)
{
    const QString id = UnicodeText::nfc(inputSourceId).toLower();
    for (const LayoutName &row : LayoutNames) {
        if (id.contains(QString::fromUtf16(row.name)))
            return QString::fromUtf16(row.locale);
    }
    // Reached by layouts without a row: "xkb.lt" gives "lt", while "xkb.epo" gives nothing because
    // its code has three letters. The table goes first, or "xkb.us" would be read as a language
    // "us".
    static const QRegularExpression trailingCode
        = UnicodeText::regex(QStringLiteral("\\.([a-z]{2})(?:-([a-z]{2}))?$"));
    const QRegularExpressionMatch match = trailingCode.match(id);
    if (!match.hasMatch())
        return std::nullopt;
    // The whole match still carries its leading dot, which is stripped here: ".pt-br" becomes
    // "pt-br".
    return hyphenated(UnicodeText::trimmedOf(match.captured(0), u"."));
}

QList<SpeechLocale::Option> SpeechLocale::pickerOptions()
{
    // The stored choice, keyboard and current locale are left at their defaults, as the list does
    // not depend on them.
    Context context;
    context.preferredLanguages = QLocale::system().uiLanguages();
    context.supportedLocales = SpeechRecognizer::installedLocales();
    return pickerOptions(context);
}

QList<SpeechLocale::Option> SpeechLocale::pickerOptions(const Context &context)
{
    QList<Option> options {{AutoId, QStringLiteral("Auto (keyboard + system)")}};
    QStringList ids;
    for (const char16_t *id : PickerLocales)
        ids.append(QString::fromUtf16(id));
    ids += context.preferredLanguages;
    // then whatever else the recogniser can listen for
    ids += context.supportedLocales;

    // Starts with the automatic entry, so that an identifier of the same spelling cannot add it
    // twice.
    QSet<QString> seen {AutoId};
    for (const QString &raw : std::as_const(ids)) {
        const QString id = hyphenated(raw);
        if (seen.contains(id))
            continue;
        seen.insert(id);
        if (!supportedSpelling(id, context.supportedLocales))
            continue;
        // The hyphenated spelling is what gets offered; resolve() maps it back to the recogniser's
        // own.
        options.append({id, QStringLiteral("%1 (%2)").arg(languageName(id), id)});
    }
    return options;
}
