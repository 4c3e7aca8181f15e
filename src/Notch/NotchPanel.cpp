#include "NotchPanel.h"

#include "Chrome/Drawing/NotchShape.h"
#include "ExposedAreaRepaint.h"
#include "PassThroughContainer.h"
#include "Platform/Desktop/FocusHandback.h"
#include "Platform/Desktop/PanelWindowHints.h"
#include "Platform/Desktop/ScreenCoordinates.h"

#include <QCursor>
#include <QMouseEvent>
#include <QQuickItem>
#include <QSGRendererInterface>

#include <utility>

namespace {
constexpr char FrameRequestWaitVariable[] = "QT_QPA_UPDATE_IDLE_TIME";
}

void NotchPanel::chooseSceneRenderer()
{
    if (PanelWindowHints::hasCompositor())
        return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The software renderer draws a frame at each tick of the animation timer, one every
    // 16.7 ms. Qt waits another 5 ms after each request for a frame, to gather more requests,
    // so a frame of more than some 11 ms of work missed the next tick and showed a tick late.
    // A frame is drawn as soon as it is asked for instead (a wait the user set is kept).
    if (!qEnvironmentVariableIsSet(FrameRequestWaitVariable))
        qputenv(FrameRequestWaitVariable, "0");
}

NotchPanel::NotchPanel(PassThroughContainer *container)
    : m_container(container)
{
    setObjectName(QStringLiteral("brimlet.island"));
    setTitle(QStringLiteral("Brimlet"));
    setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool
             | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    m_hasCompositor = PanelWindowHints::hasCompositor();
    if (m_hasCompositor) {
        QSurfaceFormat format = requestedFormat();
        format.setAlphaBufferSize(8);
        setFormat(format);
        setColor(Qt::transparent);
    } else {
        // Nothing would blend a translucent window: draw opaque on the screen's own visual and
        // let the X shape cut the window to the island.
        QSurfaceFormat format = requestedFormat();
        format.setAlphaBufferSize(0);
        setFormat(format);
        setColor(Qt::black);
    }

    connect(this, &QWindow::activeChanged, this, [this] {
        const bool active = isActive();
        if (!active)
            m_resignedKey = false;
        if (m_wasActive && !active)
            Q_EMIT keyResigned();
        m_wasActive = active;
    });
}

NotchPanel::~NotchPanel() = default;

QRectF NotchPanel::frame() const
{
    return ScreenCoordinates::fromQt(QRectF(geometry()), ScreenCoordinates::flipLine());
}

void NotchPanel::setFrame(const QRectF &frame)
{
    const QRectF qt = ScreenCoordinates::toQt(frame, ScreenCoordinates::flipLine());
    setGeometry(qt.toRect());
    // The content takes the new size now, not when the window system confirms it: a frame drawn
    // in between would lay the island out in the old size, off the centre of the new one.
    if (contentItem())
        contentItem()->setSize(size());
    applyInputRegion();
    applyVisibleRegion();
}

void NotchPanel::setAlpha(double alpha)
{
    m_alpha = alpha;
    // Window opacity needs a compositor; hiding the content works everywhere.
    if (contentItem())
        contentItem()->setOpacity(alpha);
    applyVisibleRegion();
}

void NotchPanel::orderFront()
{
    if (!isVisible()) {
        PanelWindowHints::applyPanelStates(this);
        show();
    }
    raise();
}

void NotchPanel::setAllowsKey(bool allows)
{
    if (m_allowsKey == allows)
        return;
    m_allowsKey = allows;
    setFlag(Qt::WindowDoesNotAcceptFocus, !allows);
}

bool NotchPanel::isKey() const
{
    return isActive() && !m_resignedKey;
}

void NotchPanel::makeKeyAndOrderFront()
{
    if (!m_allowsKey)
        return;
    m_resignedKey = false;
    raise();
    requestActivate();
    FocusHandback::activateWindow(winId());
}

void NotchPanel::resignKey()
{
    clearFocusedControl();
    m_resignedKey = true;
}

void NotchPanel::clearFocusedControl()
{
    if (QQuickItem *focused = activeFocusItem(); focused && focused != contentItem())
        focused->setFocus(false);
}

void NotchPanel::setIgnoresMouseEvents(bool ignores)
{
    if (m_ignoresMouseEvents == ignores)
        return;
    m_ignoresMouseEvents = ignores;
    if (PanelWindowHints::supportsInputShape()) {
        // An empty input shape lets the mouse through and leaves the keyboard alone.
        applyInputRegion();
        return;
    }
    setFlag(Qt::WindowTransparentForInput, ignores);
}

void NotchPanel::setMouseRegion(const QRectF &region)
{
    m_mouseRegion = region;
    applyInputRegion();
}

bool NotchPanel::limitsMouseToRegion() const
{
    return PanelWindowHints::supportsInputShape();
}

QPointF NotchPanel::pointerPosition() const
{
    return ScreenCoordinates::fromQt(QPointF(QCursor::pos()), ScreenCoordinates::flipLine());
}

QPointF NotchPanel::toContainer(const QPointF &windowPoint) const
{
    return {windowPoint.x(), height() - windowPoint.y()};
}

QRect NotchPanel::windowRect(const QRectF &containerRect) const
{
    const QRectF r(containerRect.x(), height() - containerRect.y() - containerRect.height(),
                   containerRect.width(), containerRect.height());
    return r.toAlignedRect();
}

void NotchPanel::applyInputRegion()
{
    if (!handle())
        return;
    PanelWindowHints::setInputRegion(this,
                                     m_ignoresMouseEvents ? QRect() : windowRect(m_mouseRegion));
}

void NotchPanel::setIslandOutline(const QRectF &rect, double topRadius, double bottomRadius)
{
    if (rect == m_outlineRect && topRadius == m_outlineTopRadius
        && bottomRadius == m_outlineBottomRadius)
        return;
    m_outlineRect = rect;
    m_outlineTopRadius = topRadius;
    m_outlineBottomRadius = bottomRadius;
    applyVisibleRegion();
}

void NotchPanel::applyVisibleRegion()
{
    if (m_hasCompositor || !handle())
        return;
    if (m_alpha <= 0.01 || m_outlineRect.isEmpty()) {
        PanelWindowHints::setVisibleRegion(this, QPolygonF());
        return;
    }
    // Nothing blends the island's edge or its glows into the desktop here: show its outline.
    const QPainterPath outline = NotchShape::path(QRectF(windowRect(m_outlineRect)),
                                                  m_outlineTopRadius, m_outlineBottomRadius);
    PanelWindowHints::setVisibleRegion(this, outline.toFillPolygon());
}

void NotchPanel::showEvent(QShowEvent *event)
{
    QQuickWindow::showEvent(event);
    PanelWindowHints::applyPanelStates(this);
    if (!m_hasCompositor)
        PanelWindowHints::useScreenColormap(this);
    applyInputRegion();
    applyVisibleRegion();
}

void NotchPanel::exposeEvent(QExposeEvent *event)
{
    const bool wasExposed = std::exchange(m_wasExposed, isExposed());
    const QRegion exposed = ExposedAreaRepaint::exposedRegion(*event);
    const bool software = rendererInterface()
        && rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    if (ExposedAreaRepaint::drawsPartOnly(software, wasExposed, isExposed(), exposed)) {
        if (!m_exposedAreaRepaint)
            m_exposedAreaRepaint = new ExposedAreaRepaint(contentItem());
        m_exposedAreaRepaint->repaint(exposed);
        return;
    }
    QQuickWindow::exposeEvent(event);
}

bool NotchPanel::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF p = toContainer(mouse->position());
        m_swallowingPress = false;
        switch (m_container->hitTest(p)) {
        case PassThroughContainer::HitResult::None:
            m_swallowingPress = true;
            return true;
        case PassThroughContainer::HitResult::Container:
            m_swallowingPress = true;
            if (mouse->button() == Qt::LeftButton && event->type() == QEvent::MouseButtonPress)
                m_container->mouseDown();
            return true;
        case PassThroughContainer::HitResult::Content:
            // A press on the open island's controls gives it the keyboard first.
            if (m_allowsKey && !isActive())
                makeKeyAndOrderFront();
            break;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_swallowingPress) {
            m_swallowingPress = false;
            return true;
        }
        break;
    case QEvent::MouseMove:
        m_container->pointerMoved(toContainer(static_cast<QMouseEvent *>(event)->position()));
        if (m_swallowingPress)
            return true;
        break;
    case QEvent::Enter:
        m_container->pointerMoved(toContainer(mapFromGlobal(QCursor::pos())));
        break;
    case QEvent::Leave:
        m_container->pointerMoved(std::nullopt);
        break;
    default:
        break;
    }
    return QQuickWindow::event(event);
}
