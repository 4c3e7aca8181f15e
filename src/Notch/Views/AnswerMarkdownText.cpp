#include "AnswerMarkdownText.h"

#include "AnswerLinks.h"
#include "Notch/Controller/AnswerMarkdownMetrics.h"
#include "Notch/Chrome/IslandStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QTextCursor>
#include <algorithm>
#include <cmath>

// One horizontal slice of the answer, painted from the shared document.
class AnswerMarkdownTile : public QQuickPaintedItem
{
public:
    AnswerMarkdownTile(AnswerMarkdownText *owner)
        : QQuickPaintedItem(owner)
        , m_owner(owner)
    {
        setAntialiasing(true);
        setAcceptedMouseButtons(Qt::NoButton);
    }

    void paint(QPainter *painter) override
    {
        m_owner->paintSlice(painter, QRectF(x(), y(), width(), height()));
    }

private:
    AnswerMarkdownText *m_owner;
};

AnswerMarkdownText::AnswerMarkdownText(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, false);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    setCursor(Qt::IBeamCursor);
    relayout();
}

AnswerMarkdownText::~AnswerMarkdownText() = default;

void AnswerMarkdownText::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    relayoutIfNeeded();
}

void AnswerMarkdownText::setLayoutWidth(double width)
{
    if (m_layoutWidth == width)
        return;
    m_layoutWidth = width;
    Q_EMIT layoutWidthChanged();
    relayoutIfNeeded();
}

double AnswerMarkdownText::effectiveWidth() const
{
    return std::max(m_layoutWidth, minimumWidth);
}

void AnswerMarkdownText::relayoutIfNeeded()
{
    if (m_laidOutText == m_text && std::abs(m_laidOutWidth - effectiveWidth()) <= widthTolerance)
        return;
    relayout();
}

void AnswerMarkdownText::relayout()
{
    const double width = effectiveWidth();
    AnswerMarkdownMetrics::fill(m_document, m_text, {});
    m_textHeight = AnswerMarkdownMetrics::layOut(m_document, width);
    m_laidOutText = m_text;
    m_laidOutWidth = width;
    ++m_layoutCount;

    // A selection outlives a streamed delta; it is kept inside the new text.
    const int length = std::max(m_document.characterCount() - 1, 0);
    m_selectionAnchor = std::min(m_selectionAnchor, length);
    m_selectionPosition = std::min(m_selectionPosition, length);

    setImplicitSize(width, std::max(m_textHeight, minimumHeight));
    syncTiles();
    repaintTiles();
    Q_EMIT layoutChanged();
}

void AnswerMarkdownText::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        syncTiles();
}

void AnswerMarkdownText::syncTiles()
{
    const double height = std::max(m_textHeight, minimumHeight);
    const auto count = std::size_t(std::max(1.0, std::ceil(height / tileHeight)));
    while (m_tiles.size() > count) {
        delete m_tiles.back();
        m_tiles.pop_back();
    }
    while (m_tiles.size() < count)
        m_tiles.push_back(new AnswerMarkdownTile(this));
    for (std::size_t k = 0; k < m_tiles.size(); ++k) {
        const double top = double(k) * tileHeight;
        m_tiles[k]->setPosition(QPointF(0, top));
        m_tiles[k]->setSize(QSizeF(effectiveWidth(), std::min(tileHeight, height - top)));
    }
}

void AnswerMarkdownText::repaintTiles()
{
    for (AnswerMarkdownTile *tile : m_tiles)
        tile->update();
}

void AnswerMarkdownText::paintSlice(QPainter *painter, const QRectF &slice) const
{
    painter->save();
    painter->translate(-slice.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = slice;
    context.palette.setColor(QPalette::Text, AnswerMarkdownMetrics::textColour());
    if (m_selectionAnchor != m_selectionPosition) {
        QTextCursor cursor(const_cast<QTextDocument *>(&m_document));
        cursor.setPosition(m_selectionAnchor);
        cursor.setPosition(m_selectionPosition, QTextCursor::KeepAnchor);
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = cursor;
        selection.format.setBackground(IslandStyle::selection());
        context.selections.append(selection);
    }
    m_document.documentLayout()->draw(painter, context);
    painter->restore();
}

QString AnswerMarkdownText::linkAt(const QPointF &point) const
{
    return m_document.documentLayout()->anchorAt(point);
}

bool AnswerMarkdownText::activateLink(const QString &href)
{
    if (href.isEmpty())
        return false;
    if (const std::optional<QUrl> url = AnswerLinks::webUrl(href))
        Q_EMIT linkActivated(*url);
    return true; // every link click is ours; only web links go anywhere
}

int AnswerMarkdownText::positionAt(const QPointF &point) const
{
    const int position = m_document.documentLayout()->hitTest(point, Qt::FuzzyHit);
    return std::max(position, 0);
}

void AnswerMarkdownText::setSelection(int anchor, int position)
{
    if (m_selectionAnchor == anchor && m_selectionPosition == position)
        return;
    m_selectionAnchor = anchor;
    m_selectionPosition = position;
    repaintTiles();
    Q_EMIT selectionChanged();
}

QString AnswerMarkdownText::selectedText() const
{
    if (m_selectionAnchor == m_selectionPosition)
        return {};
    QTextCursor cursor(const_cast<QTextDocument *>(&m_document));
    cursor.setPosition(m_selectionAnchor);
    cursor.setPosition(m_selectionPosition, QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

void AnswerMarkdownText::selectAll()
{
    setSelection(0, std::max(m_document.characterCount() - 1, 0));
}

void AnswerMarkdownText::clearSelection()
{
    setSelection(m_selectionPosition, m_selectionPosition);
}

void AnswerMarkdownText::copySelection() const
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void AnswerMarkdownText::mousePressEvent(QMouseEvent *event)
{
    forceActiveFocus(Qt::MouseFocusReason);
    m_pressedLink = linkAt(event->position());
    m_selecting = m_pressedLink.isEmpty();
    if (m_selecting) {
        // keep the drag for the selection rather than the scroll view around the answer
        setKeepMouseGrab(true);
        const int position = positionAt(event->position());
        if (event->modifiers() & Qt::ShiftModifier)
            setSelection(m_selectionAnchor, position);
        else
            setSelection(position, position);
    }
    event->accept();
}

void AnswerMarkdownText::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selecting) {
        // a drag that leaves the link it started on becomes a selection
        if (linkAt(event->position()) == m_pressedLink)
            return;
        m_selecting = true;
        setKeepMouseGrab(true);
        const int start = positionAt(event->position());
        setSelection(start, start);
    }
    setSelection(m_selectionAnchor, positionAt(event->position()));
}

void AnswerMarkdownText::mouseReleaseEvent(QMouseEvent *event)
{
    setKeepMouseGrab(false);
    if (!m_selecting && !m_pressedLink.isEmpty() && linkAt(event->position()) == m_pressedLink)
        activateLink(m_pressedLink);
    m_pressedLink.clear();
    m_selecting = false;
}

void AnswerMarkdownText::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!linkAt(event->position()).isEmpty())
        return;
    QTextCursor cursor(&m_document);
    cursor.setPosition(positionAt(event->position()));
    cursor.select(QTextCursor::WordUnderCursor);
    setSelection(cursor.anchor(), cursor.position());
    m_selecting = false;
}

void AnswerMarkdownText::hoverMoveEvent(QHoverEvent *event)
{
    setHoveredLink(linkAt(event->position()));
}

void AnswerMarkdownText::hoverLeaveEvent(QHoverEvent *)
{
    setHoveredLink({});
}

void AnswerMarkdownText::setHoveredLink(const QString &link)
{
    if (m_hoveredLink == link)
        return;
    m_hoveredLink = link;
    setCursor(link.isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
    Q_EMIT hoveredLinkChanged();
}

void AnswerMarkdownText::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        copySelection();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    event->ignore();
}
