#include "VoiceSettingsPaneModel.h"

#include "Platform/Files/Defaults.h"
#include "Platform/Files/UserSettings.h"

VoiceSettingsPaneModel::VoiceSettingsPaneModel(QObject *parent)
    : QObject(parent)
{
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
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
    if (index < 0 || index >= m_options.size())
        return;
    // written even when it equals the default, so that "auto" chosen again stays stored
    UserSettings::setSpeechLocaleId(m_options.at(index).id);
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
    Q_EMIT selectionChanged();
}
