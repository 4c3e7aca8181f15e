#include "MotionPreference.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

MotionPreference *g_override = nullptr;

// How stale the cached value may get before a read refreshes it in the background.
constexpr qint64 refreshIntervalMs = 2000;

QString kdeGlobalsPath()
{
    return QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QStringLiteral("kdeglobals"));
}

} // namespace

MotionPreference &MotionPreference::shared()
{
    if (g_override)
        return *g_override;
    static DesktopMotionPreference desktop;
    return desktop;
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
{
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    m_isKde = desktop.contains(QLatin1String("KDE"), Qt::CaseInsensitive);
    if (m_isKde) {
        readKde();
        m_lastRefresh = QDateTime::currentDateTimeUtc();
        return;
    }
    // The first read starts now and the first answer waits for it, so that it is already the
    // desktop's; the program goes on starting meanwhile.
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return;
    m_firstRead = std::make_unique<QProcess>();
    m_firstRead->start(gsettings, {QStringLiteral("get"),
                                   QStringLiteral("org.gnome.desktop.interface"),
                                   QStringLiteral("enable-animations")});
    m_lastRefresh = QDateTime::currentDateTimeUtc();
}

DesktopMotionPreference::~DesktopMotionPreference()
{
    if (m_firstRead && m_firstRead->state() != QProcess::NotRunning) {
        m_firstRead->kill();
        m_firstRead->waitForFinished(100);
    }
}

void DesktopMotionPreference::finishFirstRead()
{
    const std::unique_ptr<QProcess> process = std::move(m_firstRead);
    // an event loop may have seen it end already
    const bool finished
        = process->state() == QProcess::NotRunning || process->waitForFinished(500);
    if (finished && process->error() != QProcess::FailedToStart
        && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0) {
        m_reduce = reduceMotionFromGsettings(QString::fromUtf8(process->readAllStandardOutput()))
                       .value_or(false);
    } else {
        process->kill();
        process->waitForFinished(100);
    }
    m_lastRefresh = QDateTime::currentDateTimeUtc();
}

bool DesktopMotionPreference::reduceMotion()
{
    if (m_firstRead)
        finishFirstRead();
    refresh();
    return m_reduce;
}

void DesktopMotionPreference::refresh()
{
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
    auto *process = new QProcess;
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
    process->start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                               QStringLiteral("enable-animations")});
}
