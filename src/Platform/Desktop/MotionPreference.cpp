#include "MotionPreference.h"

#include "DesktopPortalSetting.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

MotionPreference *g_override = nullptr;

// How stale the cached value may get before a read refreshes it in the background.
constexpr qint64 refreshIntervalMs = 2000;
// as long as the first answer may hold up the start
constexpr std::chrono::milliseconds firstAnswerTimeout {500};

const QString GnomeInterfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString EnableAnimationsKey = QStringLiteral("enable-animations");

QString kdeGlobalsPath()
{
    return QStandardPaths::locate(QStandardPaths::GenericConfigLocation,
                                  QStringLiteral("kdeglobals"));
}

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
    bool inKdeGroup = false;
    std::optional<bool> result;
    const QStringList lines = contents.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inKdeGroup = line == QLatin1String("[KDE]");
            continue;
        }
        if (!inKdeGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || line.left(eq).trimmed() != QLatin1String("AnimationDurationFactor"))
            continue;
        bool ok = false;
        const double factor = line.mid(eq + 1).trimmed().toDouble(&ok);
        if (ok)
            result = factor == 0.0;
    }
    return result;
}

DesktopMotionPreference::DesktopMotionPreference()
    : DesktopMotionPreference(QDBusConnection::sessionBus())
{
}

DesktopMotionPreference::DesktopMotionPreference(const QDBusConnection &bus)
{
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    m_isKde = desktop.contains(QLatin1String("KDE"), Qt::CaseInsensitive);
    if (m_isKde) {
        readKde();
        m_lastRefresh = QDateTime::currentDateTimeUtc();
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
    if (!m_isKde && !portalAnswers()) {
        m_lastRefresh = QDateTime::currentDateTimeUtc();
        startGsettingsRead();
    }
}

bool DesktopMotionPreference::reduceMotion()
{
    if (m_portal && m_portal->state() == DesktopPortalSetting::State::Waiting)
        m_portal->waitForAnswer();
    refresh();
    return m_reduce;
}

void DesktopMotionPreference::refresh()
{
    // the portal's changes come as they happen; gsettings is asked again now and then
    if (!m_isKde && (portalAnswers() || !m_fallbackReadsAllowed))
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (m_lastRefresh.isValid() && m_lastRefresh.msecsTo(now) < refreshIntervalMs)
        return;
    m_lastRefresh = now;
    if (m_isKde)
        readKde();
    else
        startGsettingsRead();
}

void DesktopMotionPreference::readKde()
{
    QFile file(kdeGlobalsPath());
    if (!file.open(QIODevice::ReadOnly)) {
        m_reduce = false;
        return;
    }
    m_reduce = reduceMotionFromKdeGlobals(QString::fromUtf8(file.readAll())).value_or(false);
}

void DesktopMotionPreference::startGsettingsRead()
{
    if (m_gsettingsRunning)
        return;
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
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [this, process] {
        m_gsettingsRunning = false;
        process->deleteLater();
    });
    process->start(gsettings, {QStringLiteral("get"), GnomeInterfaceGroup, EnableAnimationsKey});
}
