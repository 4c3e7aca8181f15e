/*
 * Times the start of the program, prints the figures to standard output and ends the event loop.
 * The end of the launch leads to launched(), which waits for a frame, reports readiness, pauses,
 * and then has measureOpen() run twice before finish() prints the last line. The waits are signals
 * and timers, never blocking, so the island goes on drawing meanwhile. Phase marks live in a
 * static record apart from the probe object, because they can be taken before it exists.
 */
#include "StartupProbe.h"

#include "AppDelegate.h"
#include "Notch/NotchPanel.h"
#include "Notch/NotchWindowController.h"
#include "Platform/Input/GlobalHotkey.h"

#include <QCoreApplication>
#include <QFile>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace {

// Both times are running totals in microseconds, not lengths: marks of 1200 and 3000 mean that the
// second phase took 1800.
struct Phase
{
    // Only the pointer is kept until ready() prints it, so the text must live that long, as a
    // literal does.
    const char *name;
    qint64 micros;
    qint64 cpuMicros;
};

// Set up by the probe's constructor, before the launch marks anything.
struct Phases
{
    // Borrowed from the caller, whose timer must outlive the last mark(); while it is null, marks
    // are dropped.
    const QElapsedTimer *sinceMain = nullptr;
    QList<Phase> marks;
};

Phases &phases()
{
    static Phases instance;
    return instance;
}

// Takes the number from the kernel's status line: from "VmRSS:   51200 kB" the six characters of
// the label are cut, the blanks trimmed, and the first word gives 51200. An unreadable file or a
// missing line gives 0.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Queued so that the exit happens on a later turn of the event loop, after the calling handler has
// returned.
void quitSoon()
{
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

// Calls `then` once `window` has shown its next frame.
void afterNextFrame(QQuickWindow *window, QObject *context, std::function<void()> then)
{
    // The lambda needs the connection to end it, but connect() returns it only after the lambda is
    // made, so both share a handle that is filled in afterwards. With `context` as receiver, the
    // callback runs in that object's thread even when the frame is signalled from a render thread.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, context,
                                   [connection, then = std::move(then)] {
                                       QObject::disconnect(*connection);
                                       then();
                                   });
}

} // namespace

qint64 StartupProbe::processCpuMicros()
{
    timespec used {};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0)
        return 0;
    // 2 s and 500,000,000 ns give 2,000,000 + 500,000 = 2,500,000 µs. The cast comes first so that
    // the product is computed in 64 bits.
    return qint64(used.tv_sec) * 1'000'000 + used.tv_nsec / 1000;
}

void StartupProbe::beginPhases(const QElapsedTimer &sinceMain)
{
    phases().sinceMain = &sinceMain;
}

void StartupProbe::mark(const char *name)
{
    Phases &p = phases();
    if (p.sinceMain)
        p.marks.append({name, p.sinceMain->nsecsElapsed() / 1000, processCpuMicros()});
}

// The delegate becomes the parent and deletes the probe, so the reference to it stays valid. The
// timer is held by reference too and must outlive the probe. Construction has to come before
// launchFinished is emitted, or nothing is measured.
StartupProbe::StartupProbe(AppDelegate &delegate, const QElapsedTimer &sinceMain,
                           qint64 applicationMicros, qint64 mainCpuMicros)
    : QObject(&delegate)
    , m_delegate(delegate)
    , m_sinceMain(sinceMain)
    , m_applicationMicros(applicationMicros)
    , m_mainCpuMicros(mainCpuMicros)
{
    connect(&delegate, &AppDelegate::launchFinished, this, &StartupProbe::launched);
}

void StartupProbe::launched()
{
    NotchWindowController *controller = m_delegate.controller();
    if (!controller) {
        // With no window there is no frame to wait for, so readiness is reported at once, and
        // ready() names the renderer "other".
        ready(nullptr);
        quitSoon();
        return;
    }
    QQuickWindow *panel = controller->panelWindow();
    afterNextFrame(panel, this, [this, panel] {
        ready(panel);
        QTimer::singleShot(IdleAfterReadyMs, this, [this] {
            // Read before the first toggle, so that memory taken by opening the island is not
            // counted as idle.
            std::printf("brimlet-idle idle_rss_kb=%ld\n", residentKb());
            std::fflush(stdout);
            measureOpen(true);
        });
    });
}

void StartupProbe::ready(QQuickWindow *window)
{
    const bool software = window && window->rendererInterface()
        && window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    std::printf("brimlet-ready qapplication_us=%lld ready_us=%lld renderer=%s main_cpu_us=%lld "
                "cpu_us=%lld rss_kb=%ld\n",
                static_cast<long long>(m_applicationMicros),
                static_cast<long long>(m_sinceMain.nsecsElapsed() / 1000),
                software ? "software" : "other", static_cast<long long>(m_mainCpuMicros),
                static_cast<long long>(processCpuMicros()), residentKb());
    // The number of marks varies, so the line is put together first; marks a and b at 1200 and
    // 3000 µs give "brimlet-phases a=1200 b=3000".
    QByteArray line("brimlet-phases");
    for (const Phase &phase : std::as_const(phases().marks))
        line += ' ' + QByteArray(phase.name) + '=' + QByteArray::number(phase.micros);
    std::printf("%s\n", line.constData());
    line = "brimlet-phase-cpu";
    for (const Phase &phase : std::as_const(phases().marks))
        line += ' ' + QByteArray(phase.name) + '=' + QByteArray::number(phase.cpuMicros);
    std::printf("%s\n", line.constData());
    // Output to a pipe is held in a buffer, so without the flush a reading program would not see
    // these lines until much later.
    std::fflush(stdout);
}

void StartupProbe::measureOpen(bool first)
{
    const qint64 start = m_sinceMain.nsecsElapsed();
    // The wait is set up before the toggle at the end of this method, so that the frame it causes
    // cannot be missed.
    afterNextFrame(m_delegate.controller()->panelWindow(), this, [this, first, start] {
        const qint64 micros = (m_sinceMain.nsecsElapsed() - start) / 1000;
        // closed again, and once that has settled, the next open or the end
        QTimer::singleShot(SettleMs, this,
                           [this] { m_delegate.handleAction(GlobalHotkey::ToggleIsland); });
        // Both timers start together: the closing toggle fires after 1200 ms and this step after
        // 2400 ms, which leaves 1200 ms for the island to close. The first round stores its time
        // and starts the second, whose time goes straight to finish().
        QTimer::singleShot(2 * SettleMs, this, [this, first, micros] {
            if (first) {
                m_firstOpenMicros = micros;
                measureOpen(false);
            } else {
                finish(micros);
            }
        });
    });
    // the way a desktop shortcut's D-Bus action comes in
    m_delegate.handleAction(GlobalHotkey::ToggleIsland);
}

void StartupProbe::finish(qint64 laterOpenMicros)
{
    std::printf("brimlet-open first_open_us=%lld later_open_us=%lld\n",
                static_cast<long long>(m_firstOpenMicros), static_cast<long long>(laterOpenMicros));
    std::fflush(stdout);
    quitSoon();
}
