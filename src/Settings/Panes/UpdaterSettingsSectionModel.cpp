/*
 * Keeps local copies of the updater's two switches and passes each change on to the updater, if
 * there is one. The copies are read once in the constructor, and the setters compare against them,
 * not against the updater. Whether a check can start comes from the check model, whose signal is
 * relayed and also serves the feed note. The version label is put together from two values that
 * may each be missing.
 */
#include "UpdaterSettingsSectionModel.h"

#include "Platform/Desktop/AppActivation.h"
#include "Platform/Process/AppVersion.h"
#include "Platform/Updates/Updater.h"

namespace {

QString textOrQuestionMark(const QVariant &value)
{
    // The type must be exactly QString: a build held as the number 512 gives "?", not "512".
    if (value.typeId() != QMetaType::QString)
        return QStringLiteral("?");
    const QString text = value.toString();
    return text.isEmpty() ? QStringLiteral("?") : text;
}

} // namespace

// Without an updater both switches start off, and changes to them stay in this object.
UpdaterSettingsSectionModel::UpdaterSettingsSectionModel(Updater *updater,
                                                         AppActivation *activation, QObject *parent)
    : QObject(parent)
    , m_updater(updater)
    , m_activation(activation)
    , m_checkModel(updater)
    , m_automaticallyChecks(updater && updater->automaticallyChecksForUpdates())
    , m_automaticallyDownloads(updater && updater->automaticallyDownloadsUpdates())
{
    connect(&m_checkModel, &CheckForUpdatesViewModel::canCheckForUpdatesChanged, this,
            &UpdaterSettingsSectionModel::canCheckForUpdatesChanged);
}

QString UpdaterSettingsSectionModel::versionLabel(const QVariant &shortVersion,
                                                  const QVariant &build)
{
    return textOrQuestionMark(shortVersion) + QStringLiteral(" (") + textOrQuestionMark(build)
        + QLatin1Char(')');
}

QString UpdaterSettingsSectionModel::versionLabel() const
{
    const QString shortVersion = AppVersion::shortVersion();
    const QString build = AppVersion::build();
    // An empty string is passed as an invalid QVariant, so release 0.1.0 without a build reads
    // "0.1.0 (?)".
    return versionLabel(shortVersion.isEmpty() ? QVariant() : QVariant(shortVersion),
                        build.isEmpty() ? QVariant() : QVariant(build));
}

void UpdaterSettingsSectionModel::setAutomaticallyChecksForUpdates(bool on)
{
    if (on == m_automaticallyChecks)
        return;
    m_automaticallyChecks = on;
    if (m_updater)
        m_updater->setAutomaticallyChecksForUpdates(on);
    Q_EMIT automaticallyChecksForUpdatesChanged();
    if (!on) {
        // written even when the switch already shows off: the updater's own value may differ
        m_automaticallyDownloads = false;
        if (m_updater)
            m_updater->setAutomaticallyDownloadsUpdates(false);
        // Emitted even when downloads were already off, so a listener may be told of an unchanged
        // value.
        Q_EMIT automaticallyDownloadsUpdatesChanged();
    }
}

void UpdaterSettingsSectionModel::setAutomaticallyDownloadsUpdates(bool on)
{
    if (on == m_automaticallyDownloads)
        return;
    m_automaticallyDownloads = on;
    if (m_updater)
        m_updater->setAutomaticallyDownloadsUpdates(on);
    Q_EMIT automaticallyDownloadsUpdatesChanged();
}

QString UpdaterSettingsSectionModel::feedNote() const
{
    // The note needs an updater that lacks a feed; with no updater at all it is empty.
    return m_updater && !m_updater->hasFeed() ? NoFeedNote : QString();
}

void UpdaterSettingsSectionModel::checkForUpdates()
{
    // Tested again here because the method can be invoked whatever state the button shows.
    if (!m_updater || !canCheckForUpdates())
        return;
    if (m_activation)
        m_activation->activate(); // the updater's windows come to the front
    m_updater->checkForUpdates();
}
