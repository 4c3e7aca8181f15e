#include "MotionPreference.h"

#include "DesktopPortalSetting.h"
#include "KdeGlobals.h"
#include "SettingsFileWatch.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

MotionPreference *g_override = nullptr;

// as long as the first answer may hold up the start
constexpr std::chrono::milliseconds firstAnswerTimeout {500};

const QString GnomeInterfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString EnableAnimationsKey = QStringLiteral("enable-animations");

} // namespace

MotionPreference &MotionPreference::shared()
{
    if (g_override)
        return *g_override;
    return DesktopMotionPreference::instance();
}

void MotionPreference::setShared(MotionPreference *preference)
{
    g_override = preference;
}

std::optional<bool> MotionPreference::reduceMotionFromGsettings(const QString &output)
{
    const QString value = output.trimmed();
    if (value == QLatin1String("false"))
        return true;
    if (value == QLatin1String("true"))
        return false;
    return std::nullopt;
}

std::optional<bool> MotionPreference::reduceMotionFromPortal(const QVariant &value)
{
    const QVariant inner = DesktopPortalSetting::unwrapped(value);
    if (inner.typeId() != QMetaType::Bool)
        return std::nullopt;
    return !inner.toBool();
}

std::optional<bool> MotionPreference::reduceMotionFromKdeGlobals(const QString &contents)
{
    return reduceMotionFromKdeGlobals(KdeGlobals::parse(contents));
}

std::optional<bool> MotionPreference::reduceMotionFromKdeGlobals(const KdeGlobals::Groups &groups)
{
    const auto group = groups.constFind(QStringLiteral("KDE"));
    if (group == groups.constEnd())
        return std::nullopt;
    const auto value = group->constFind(QStringLiteral("AnimationDurationFactor"));
    if (value == group->constEnd())
        return std::nullopt;
    bool ok = false;
    const double factor = value->toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return factor == 0.0;
}

DesktopMotionPreference::DesktopMotionPreference()
    : DesktopMotionPreference(QDBusConnection::sessionBus())
{
}

DesktopMotionPreference::DesktopMotionPreference(const QDBusConnection &bus)
{
    m_isKde = KdeGlobals::isKdeDesktop(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    if (m_isKde) {
        // read now and again whenever KDE says (or the file shows) that it changed; made a child
        // of the application, which outlives no bus connection
        m_kde = new KdeGlobals(KdeGlobals::userFile(), bus, QCoreApplication::instance());
        QObject::connect(m_kde, &KdeGlobals::changed, m_kde, [this] { readKde(); });
        readKde();
        return;
    }
    // Asked now, answered while the program goes on starting; the portal's own changes follow.
    // Made a child of the application, which outlives no bus connection.
    m_portal = new DesktopPortalSetting(bus, GnomeInterfaceGroup, EnableAnimationsKey,
                                        firstAnswerTimeout, QCoreApplication::instance());
    QObject::connect(m_portal, &DesktopPortalSetting::valueChanged, m_portal,
                     [this] { portalValueChanged(); });
    QObject::connect(m_portal, &DesktopPortalSetting::unavailable, m_portal,
                     [this] { portalUnavailable(); });
}

DesktopMotionPreference::~DesktopMotionPreference()
{
    delete m_portal.data();
    delete m_kde.data();
}

DesktopMotionPreference &DesktopMotionPreference::instance()
{
    static DesktopMotionPreference desktop;
    return desktop;
}

void DesktopMotionPreference::portalValueChanged()
{
    const std::optional<bool> value = reduceMotionFromPortal(m_portal->value());
    m_portalKnowsSetting = value.has_value();
    if (value)
        m_reduce = *value;
    else
        portalUnavailable(); // a portal that answers with something else
}

bool DesktopMotionPreference::portalAnswers() const
{
    if (!m_portal)
        return false;
    return m_portal->state() == DesktopPortalSetting::State::Waiting || m_portalKnowsSetting;
}

void DesktopMotionPreference::portalUnavailable()
{
    if (m_fallbackReadsAllowed)
        startGsettingsRead();
}

void DesktopMotionPreference::startFallbackReads()
{
    if (m_fallbackReadsAllowed)
        return;
    m_fallbackReadsAllowed = true;
    if (!m_isKde && !portalAnswers())
        startGsettingsRead();
}

bool DesktopMotionPreference::followsChanges() const
{
    if (m_isKde)
        return m_kde && m_kde->followsNotices();
    return m_portal && m_portal->followsChanges();
}

bool DesktopMotionPreference::reduceMotion()
{
    // Answered from what is known: asked at a screen switch, it starts no process there (a fork
    // of the whole program in the middle of the switch's first frame).
    if (m_portal && m_portal->state() == DesktopPortalSetting::State::Waiting)
        m_portal->waitForAnswer();
    return m_reduce;
}

QString DesktopMotionPreference::dconfUserFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/dconf/user");
}

void DesktopMotionPreference::readKde()
{
    if (m_kde)
        m_reduce = reduceMotionFromKdeGlobals(m_kde->groups()).value_or(false);
}

void DesktopMotionPreference::startGsettingsRead()
{
    // read again whenever the settings' database changes, the way the portal would tell
    if (!m_dconf && m_portal) {
        m_dconf = new SettingsFileWatch(dconfUserFile(), m_portal.data());
        QObject::connect(m_dconf, &SettingsFileWatch::changed, m_dconf, [this] {
            if (!portalAnswers())
                startGsettingsRead();
        });
    }
    if (m_gsettingsRunning) {
        m_readAgain = true; // what it reads may be from before the change
        return;
    }
    m_readAgain = false;
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return;
    // ends with the portal's reader, which the application owns
    auto *process = new QProcess(m_portal.data());
    m_gsettingsRunning = true;
    QObject::connect(process, &QProcess::finished, process,
                     [this, process](int exitCode, QProcess::ExitStatus status) {
                         m_gsettingsRunning = false;
                         if (status == QProcess::NormalExit && exitCode == 0) {
                             const auto value = reduceMotionFromGsettings(
                                 QString::fromUtf8(process->readAllStandardOutput()));
                             if (value)
                                 m_reduce = *value;
                         }
                         process->deleteLater();
                         if (m_readAgain)
                             startGsettingsRead();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [this, process] {
        m_gsettingsRunning = false;
        process->deleteLater();
    });
    process->start(gsettings, {QStringLiteral("get"), GnomeInterfaceGroup, EnableAnimationsKey});
}
