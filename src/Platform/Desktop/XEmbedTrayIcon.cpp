#include "XEmbedTrayIcon.h"

#include "XEmbedTraySelection.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QSurfaceFormat>

#include <algorithm>

namespace {

// The icon leaves a little of the tray's slot around it, as tray icons do.
constexpr qreal IconShare = 0.8;

} // namespace

XEmbedTrayIcon::XEmbedTrayIcon(const QIcon &icon, const QString &toolTip, QWindow *parent)
    : QRasterWindow(parent)
    , m_icon(icon)
{
    // Not a window of the desktop's: the tray manager takes it in and places it.
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    // Qt's X11 backend knows a tray icon's window by this name: it then leaves mapping it to the
    // tray, after the tray has taken it in. Mapped by us first, it races the tray's reparenting,
    // and a GTK tray gives the icon a slot one pixel wide.
    setObjectName(QStringLiteral("QSystemTrayIconSysWindow"));
    setTitle(toolTip);
    // Trays size their slots from the window's size hints.
    setMinimumSize(QSize(InitialSize, InitialSize));
    resize(InitialSize, InitialSize);
}

bool XEmbedTrayIcon::dock()
{
    XEmbedTraySelection &tray = XEmbedTraySelection::shared();
    const uint32_t manager = tray.managerWindow();
    if (!manager)
        return false;
    // A manager may announce itself more than once: the one that has the icon keeps it.
    if (m_docked && manager == m_manager)
        return true;
    // A tray that composites offers a visual with alpha: then the icon needs no background.
    m_translucent = tray.managerVisualHasAlpha();
    if (m_translucent && !handle()) {
        QSurfaceFormat format = requestedFormat();
        format.setAlphaBufferSize(8);
        setFormat(format);
    }
    m_background = QImage();
    if (!m_translucent)
        tray.useParentBackground(uint32_t(winId()));
    tray.setEmbedInfo(uint32_t(winId()), qRound(InitialSize * devicePixelRatio()));
    m_docked = tray.requestDock(uint32_t(winId()));
    m_manager = m_docked ? manager : 0;
    if (m_docked)
        show();
    return m_docked;
}

void XEmbedTrayIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area(QPoint(), size());
    if (m_translucent) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        // The tray's background, as the X server fills the cleared window with it, read back
        // once for each size. What the screen shows there may be something else: a tray that
        // has not drawn its new slot yet still shows what was there before.
        if (m_background.size() != area.size() * devicePixelRatio() && screen()) {
            XEmbedTraySelection::shared().clearToBackground(uint32_t(winId()));
            m_background = screen()->grabWindow(winId(), 0, 0, width(), height()).toImage();
        }
        if (!m_background.isNull())
            painter.drawImage(area, m_background);
        else
            painter.fillRect(area, QGuiApplication::palette().window());
    }
    const int side = int(std::min(width(), height()) * IconShare);
    const QRect iconRect(area.center().x() - side / 2 + 1, area.center().y() - side / 2 + 1, side,
                         side);
    m_icon.paint(&painter, iconRect);
}

void XEmbedTrayIcon::mouseReleaseEvent(QMouseEvent *event)
{
    // Opened on release: the menu's pointer grab then does not take this click over.
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        Q_EMIT clicked(QCursor::pos());
}
