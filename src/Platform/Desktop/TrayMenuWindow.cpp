/*
 * Shows a TrayMenuModel as a popup and turns pointer and key events into calls on it. popup()
 * resets the model, places and shows the window, and grabs the input one event loop turn later.
 * Sizes, hit tests and drawing share the same row geometry, computed from the model on each call,
 * so nothing is cached that could go stale. A choice closes the window through the model's
 * activated signal; the other ways out call close() directly.
 */
#include "TrayMenuWindow.h"

#include "TrayMenuModel.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QScreen>
#include <QTimer>

namespace {

// The island's context menus: a 4 px frame, 26 px rows, 5 px highlight corners. The panel itself
// is square: a popup's corners cannot be see-through without a compositor.
constexpr int Padding = 4;
constexpr int RowHeight = 26;
constexpr int SeparatorHeight = 9;
constexpr int MinimumWidth = 160;
// Both text insets count towards the width in contentSize() and are taken off again in paint(), so
// the longest text fits.
constexpr int TextLeft = 12;
constexpr int TextRight = 28;
constexpr qreal HighlightRadius = 5;
// How far from the screen's edges the menu stays.
constexpr int ScreenMargin = 4;

// Apart from the opaque background, the colors are black or white with an alpha value and are
// blended over it.
struct MenuColors
{
    QColor background;
    QColor border;
    QColor text;
    QColor disabledText;
    QColor highlight;
    QColor separator;
};

const MenuColors DarkColors {QColor(0x2c, 0x2c, 0x30),   QColor(255, 255, 255, 31),
                             QColor(255, 255, 255, 235), QColor(255, 255, 255, 95),
                             QColor(255, 255, 255, 26),  QColor(255, 255, 255, 38)};
const MenuColors LightColors {QColor(0xf6, 0xf6, 0xf8), QColor(0, 0, 0, 31), QColor(0, 0, 0, 225),
                              QColor(0, 0, 0, 90),      QColor(0, 0, 0, 20), QColor(0, 0, 0, 38)};

} // namespace

TrayMenuWindow::TrayMenuWindow(TrayMenuModel *model, QWindow *parent)
    : QRasterWindow(parent)
    , m_model(model)
{
    setFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setTitle(QStringLiteral("Brimlet"));
    connect(model, &TrayMenuModel::currentRowChanged, this, [this] { update(); });
    connect(model, &TrayMenuModel::itemChanged, this, [this] { update(); });
    // A row added while the menu is open changes its size; the position stays.
    connect(model, &TrayMenuModel::layoutChanged, this, [this] {
        resize(contentSize());
        update();
    });
    // The window goes before the item's action runs (it may open a window of its own).
    connect(model, &TrayMenuModel::activated, this, &TrayMenuWindow::close);
}

bool TrayMenuWindow::isDark() const
{
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

// Item, divider, item give a height of 8 + 26 + 9 + 26 = 69. A text 150 px wide needs 150 + 12 +
// 28 = 190, more than the minimum of 160, so the width is 190 + 8 = 198.
QSize TrayMenuWindow::contentSize() const
{
    const QFontMetrics metrics(QGuiApplication::font());
    int width = MinimumWidth;
    int height = 2 * Padding;
    for (int row = 0; row < m_model->count(); ++row) {
        const TrayMenuModel::Item &item = m_model->item(row);
        height += item.separator ? SeparatorHeight : RowHeight;
        if (!item.separator)
            width = std::max(width, metrics.horizontalAdvance(item.text) + TextLeft + TextRight);
    }
    return {width + 2 * Padding, height};
}

// For item, divider, item the tops are 4, 30 and 39. A row out of range gives an empty rectangle,
// which contains no point.
QRect TrayMenuWindow::rowRect(int row) const
{
    int top = Padding;
    const int width = contentSize().width() - 2 * Padding;
    for (int i = 0; i < m_model->count(); ++i) {
        const int height = m_model->item(i).separator ? SeparatorHeight : RowHeight;
        if (i == row)
            return {Padding, top, width, height};
        top += height;
    }
    return {};
}

// Points in the 4 px frame belong to no row.
int TrayMenuWindow::rowAt(const QPoint &pos) const
{
    for (int row = 0; row < m_model->count(); ++row) {
        if (rowRect(row).contains(pos))
            return row;
    }
    return -1;
}

// The order matters: left and top are corrected last, so a menu larger than the area keeps its top
// left corner in view. On a free area of 1920x1080 from (0, 0), the limits are 1915 and 1075. A
// 168x69 menu at (1900, 1070) would end at y 1138, so its bottom goes to 1070 and its top to 1002;
// its right edge goes to 1915 and its left to 1748.
QRect TrayMenuWindow::placement(const QPoint &globalPos, const QRect &available) const
{
    const QRect area = available.adjusted(ScreenMargin, ScreenMargin, -ScreenMargin, -ScreenMargin);
    QRect rect(globalPos, contentSize());
    if (rect.bottom() > area.bottom())
        rect.moveBottom(globalPos.y());
    if (rect.right() > area.right())
        rect.moveRight(area.right());
    if (rect.left() < area.left())
        rect.moveLeft(area.left());
    if (rect.top() < area.top())
        rect.moveTop(area.top());
    return rect;
}

void TrayMenuWindow::popup(const QPoint &globalPos)
{
    m_model->reset();
    // Cleared for each opening, so a FocusOut that comes before this opening's first FocusIn does
    // not close the menu.
    m_wasActive = false;
    QScreen *screen = QGuiApplication::screenAt(globalPos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        setScreen(screen);
    setGeometry(screen ? placement(globalPos, screen->availableGeometry())
                       : QRect(globalPos, contentSize()));
    show();
    requestActivate();
    // The grabs need the window mapped: the X server refuses them for an unviewable window.
    QTimer::singleShot(0, this, &TrayMenuWindow::grab);
}

void TrayMenuWindow::grab()
{
    // The menu may have closed before the timer ran; a hidden window must not take the grabs.
    if (!isVisible())
        return;
    setKeyboardGrabEnabled(true);
    setMouseGrabEnabled(true);
}

// Hides QWindow::close() within this class. The visibility test makes repeated calls harmless,
// such as a loss of focus after a choice, and keeps closed() to one signal per opening. The grabs
// are released before the window is hidden.
void TrayMenuWindow::close()
{
    if (!isVisible())
        return;
    setMouseGrabEnabled(false);
    setKeyboardGrabEnabled(false);
    hide();
    Q_EMIT closed();
}

void TrayMenuWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter);
}

void TrayMenuWindow::paint(QPainter &painter) const
{
    const MenuColors &colors = isDark() ? DarkColors : LightColors;
    const QSize size = contentSize();
    // Source mode replaces what the surface held; the translucent colors after it need SourceOver
    // to blend.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(QPoint(), size), colors.background);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.border, 1));
    painter.setBrush(Qt::NoBrush);
    // The half pixel puts the 1 px pen on whole pixels, so the antialiased border stays sharp. The
    // divider's y is shifted for the same reason.
    painter.drawRect(QRectF(QPointF(), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setFont(QGuiApplication::font());
    for (int row = 0; row < m_model->count(); ++row) {
        const TrayMenuModel::Item &item = m_model->item(row);
        const QRect rect = rowRect(row);
        if (item.separator) {
            const qreal y = rect.center().y() + 0.5;
            painter.setPen(QPen(colors.separator, 1));
            painter.drawLine(QPointF(rect.left() + TextLeft / 2.0, y),
                             QPointF(rect.right() - TextLeft / 2.0, y));
            continue;
        }
        // Drawn before the text, which would otherwise lie under the highlight.
        if (row == m_model->currentRow()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.highlight);
            painter.drawRoundedRect(rect, HighlightRadius, HighlightRadius);
        }
        painter.setPen(item.enabled ? colors.text : colors.disabledText);
        painter.drawText(rect.adjusted(TextLeft, 0, -TextRight, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.text);
    }
}

void TrayMenuWindow::mouseMoveEvent(QMouseEvent *event)
{
    // Over a divider, a disabled item or the frame, the model ends up with no current row.
    m_model->setCurrentRow(rowAt(event->position().toPoint()));
}

void TrayMenuWindow::mousePressEvent(QMouseEvent *event)
{
    // With the pointer grabbed, a press anywhere on the screen arrives here.
    if (!QRect(QPoint(), size()).contains(event->position().toPoint()))
        close();
}

// The choice falls on release, so a press can be dragged to another row first. A release outside,
// or on a row that cannot be chosen, leaves the menu open.
void TrayMenuWindow::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (!QRect(QPoint(), size()).contains(pos))
        return;
    const int row = rowAt(pos);
    if (m_model->isSelectable(row))
        m_model->activate(row);
}

void TrayMenuWindow::keyPressEvent(QKeyEvent *event)
{
    switch (m_model->handleKey(event->key())) {
    case TrayMenuModel::KeyResult::Ignored:
        event->ignore();
        return;
    case TrayMenuModel::KeyResult::Close:
        close();
        break;
    case TrayMenuModel::KeyResult::Handled:
    // Nothing is left to do for Chosen: the activated signal has already closed the window.
    case TrayMenuModel::KeyResult::Chosen:
        break;
    }
    event->accept();
}

bool TrayMenuWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        m_wasActive = true;
        break;
    case QEvent::FocusOut:
        // Another window took the focus (a popup that never had it has nothing to lose).
        if (m_wasActive)
            close();
        break;
    // The highlight goes with the pointer, even if a key had set the row.
    case QEvent::Leave:
        m_model->setCurrentRow(-1);
        break;
    case QEvent::ApplicationPaletteChange:
        update(); // the desktop turned dark or light while the menu is open
        break;
    default:
        break;
    }
    // The base class gets every event, since it passes them on to the paint, mouse and key
    // handlers above.
    return QRasterWindow::event(event);
}
