/*
 * Maps between the rows of the language picker and the language id kept in the settings. The model
 * holds only the rows; the selection is looked up from the stored id at each read, so it cannot
 * drift from the settings. A write goes to the settings, and the change signal of the defaults
 * brings the selection back to the view. The help text is built from the same rows.
 */
#include "VoiceSettingsPaneModel.h"

#include "Platform/Files/Defaults.h"
#include "Platform/Files/UserSettings.h"

VoiceSettingsPaneModel::VoiceSettingsPaneModel(QObject *parent)
    : QObject(parent)
{
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
        // setSelectedIndex() emits nothing itself: this handler announces a changed language,
        // whether it was picked here or written elsewhere.
        if (key == SettingsKeys::SpeechLocaleId)
            Q_EMIT selectionChanged();
    });
}

QStringList VoiceSettingsPaneModel::optionTitles() const
{
    QStringList titles;
    for (const SpeechLocale::Option &option : m_options)
        titles.append(option.title);
    return titles;
}

int VoiceSettingsPaneModel::selectedIndex() const
{
    const QString stored = SpeechLocale::storedId();
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options.at(i).id == stored)
            return i;
    }
    return -1;
}

void VoiceSettingsPaneModel::setSelectedIndex(int index)
{
    // A view that clears its selection may send -1; that and a row past the end leave the stored
    // language alone.
    if (index < 0 || index >= m_options.size())
        return;
    // written even when it equals the default, so that "auto" chosen again stays stored
    UserSettings::setSpeechLocaleId(m_options.at(index).id);
}

QString VoiceSettingsPaneModel::helpFor(const QList<SpeechLocale::Option> &options)
{
    QStringList languages;
    for (const SpeechLocale::Option &option : options) {
        // Auto is a way of choosing, not a language, so a list holding only Auto counts as no
        // model installed.
        if (option.id != SpeechLocale::AutoId)
            languages.append(SpeechLocale::languageName(option.id));
    }
    if (languages.isEmpty())
        return QStringLiteral("Voice input needs a PocketSphinx speech model, and none is "
                              "installed on this computer.");
    const QString oneAtATime
        = QStringLiteral("PocketSphinx listens in one language at a time (no live language ID).");
    if (languages.size() == 1)
        return oneAtATime
            + QStringLiteral(" The only one installed on this computer is %1: voice input "
                             "listens for it, with Auto too.")
                  .arg(languages.constFirst());
    // All but the last are joined by commas: two languages give "A and B", three give "A, B and
    // C".
    const QString listed
        = QStringList(languages.mid(0, languages.size() - 1)).join(QStringLiteral(", "))
        + QStringLiteral(" and ") + languages.constLast();
    return oneAtATime
        + QStringLiteral(" Auto picks the language of your current keyboard first, then the "
                         "system's preferred languages, among those installed here: %1. Switch "
                         "to a keyboard layout of the language before speaking, or pick it here.")
              .arg(listed);
}

void VoiceSettingsPaneModel::reload()
{
    setOptions(SpeechLocale::pickerOptions());
}

void VoiceSettingsPaneModel::setOptions(const QList<SpeechLocale::Option> &options)
{
    if (options == m_options)
        return;
    m_options = options;
    Q_EMIT optionsChanged();
    // The stored id may now sit in another row or in none, so the selected index must be read
    // again although the setting did not change.
    Q_EMIT selectionChanged();
}
