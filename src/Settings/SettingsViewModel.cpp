/*
 * Keeps the selected pane and one model per tab, each built once from the services handed in. Tab
 * changes by index and routed requests by name both end in setPane(), which alone changes the pane
 * after construction and signals it. The tab lists are built from SettingsPanes::all() on each
 * call, so titles, symbols and icons share one order.
 */
#include "SettingsViewModel.h"

#include "ApplicationShell.h"
#include "Platform/Process/AppEvents.h"

SettingsViewModel::SettingsViewModel(const Services &services, SettingsPane pane, QObject *parent)
    : QObject(parent)
    , m_pane(pane)
    , m_shell(services.shell)
    , m_claudePane(std::make_unique<ClaudeSettingsPaneModel>(services.keys, services.urls))
    , m_generalPane(std::make_unique<GeneralSettingsPaneModel>(GeneralSettingsPaneModel::Services {
          services.hotkey, services.shell, services.urls, services.historyFile}))
    , m_voicePane(std::make_unique<VoiceSettingsPaneModel>())
    , m_appsPane(std::make_unique<ClaudeBridgeSettingsSectionModel>(
          ClaudeBridgeSettingsSectionModel::Services {.notifications = services.notifications,
                                                      .discoveryFile = services.discoveryFile,
                                                      .launcher = services.launcher}))
    , m_updatesPane(
          std::make_unique<UpdaterSettingsSectionModel>(services.updater, services.activation))
{
    // The signal carries a name, so it is turned back into a pane here. With `this` as context the
    // connection ends with the view model, while AppEvents lives on.
    connect(&AppEvents::instance(), &AppEvents::settingsPaneDidRequest, this,
            [this](const QString &name) {
                if (const auto requested = SettingsPanes::fromName(name))
                    setPane(*requested);
            });
}

SettingsViewModel::~SettingsViewModel() = default;

void SettingsViewModel::setPane(SettingsPane pane)
{
    // Selecting the shown pane again emits nothing, so a tab bar that writes the index back on
    // paneChanged() does not loop.
    if (pane == m_pane)
        return;
    m_pane = pane;
    Q_EMIT paneChanged();
}

void SettingsViewModel::setPaneIndex(int index)
{
    // An index outside the list, such as -1, leaves the pane as it is. paneIndex() gives the
    // enum's own value but this looks up a position, so all() must list the panes in enum order
    // from 0.
    const QList<SettingsPane> panes = SettingsPanes::all();
    if (index >= 0 && index < panes.size())
        setPane(panes.at(index));
}

QStringList SettingsViewModel::paneTitles() const
{
    QStringList titles;
    for (SettingsPane pane : SettingsPanes::all())
        titles.append(SettingsPanes::title(pane));
    return titles;
}

QStringList SettingsViewModel::paneSymbols() const
{
    QStringList symbols;
    for (SettingsPane pane : SettingsPanes::all())
        symbols.append(SettingsPanes::symbol(pane));
    return symbols;
}

QVariantList SettingsViewModel::paneTabs() const
{
    QVariantList tabs;
    for (SettingsPane pane : SettingsPanes::all()) {
        // A symbol named "gear" would give qrc:/icons/gear.svg.
        tabs.append(
            QVariantMap {{QStringLiteral("title"), SettingsPanes::title(pane)},
                         {QStringLiteral("icon"),
                          QStringLiteral("qrc:/icons/%1.svg").arg(SettingsPanes::symbol(pane))}});
    }
    return tabs;
}

void SettingsViewModel::requestKeyboard(SettingsControl control)
{
    m_keyboardRequest = SettingsPanes::objectName(control);
    // said again even when unchanged: the keyboard may have moved on since the last request
    Q_EMIT keyboardRequestChanged();
}

void SettingsViewModel::keyboardRequestDone()
{
    // Clearing emits the signal too; a handler that calls this again finds the request empty and
    // stops here.
    if (m_keyboardRequest.isEmpty())
        return;
    m_keyboardRequest.clear();
    Q_EMIT keyboardRequestChanged();
}

void SettingsViewModel::appeared()
{
    if (m_shell)
        m_shell->collapseIsland();
}
