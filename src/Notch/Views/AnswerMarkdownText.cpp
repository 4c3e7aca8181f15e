#include "AnswerMarkdownText.h"

#include "AnswerLinks.h"
#include "AnswerScreenModel.h"
#include "Chrome/Drawing/IslandCanvasItem.h"
#include "Chrome/IslandStyle.h"
#include "Notch/Controller/AnswerMarkdownMetrics.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Platform/Time/EventLoopTurn.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QQuickWindow>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

// One horizontal slice of the answer, painted from the shared document.
class AnswerMarkdownTile : public IslandCanvasItem
{
public:
    AnswerMarkdownTile(AnswerMarkdownText *owner)
        : IslandCanvasItem(owner)
        , m_owner(owner)
    {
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
    m_catchUp.setSingleShot(true);
    m_catchUp.setInterval(0);
    connect(&m_catchUp, &QTimer::timeout, this, &AnswerMarkdownText::catchUp);
    m_advance.setSingleShot(true);
    m_advance.setInterval(0);
    connect(&m_advance, &QTimer::timeout, this, &AnswerMarkdownText::advance);
    setFlag(ItemHasContents, false);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    setCursor(Qt::IBeamCursor);
    relayout();
}

AnswerMarkdownText::~AnswerMarkdownText() = default;

void AnswerMarkdownText::setText(const QString &text)
{
    const QString before = source();
    m_followedRevision.reset();
    m_text = text;
    const qsizetype laidOut = m_blocks.length();
    if (before.size() >= m_known && QStringView(before).first(m_known) == text)
        return;
    // the blocks read on from the text laid out so far when the new one begins with it
    const bool continues = before.size() >= laidOut && text.size() >= laidOut
        && QStringView(text).first(laidOut) == QStringView(before).first(laidOut);
    if (!continues)
        m_blocks.clear(); // laid out anew from the start
    m_known = text.size();
    Q_EMIT textChanged();
    scheduleAdvance();
}

void AnswerMarkdownText::scheduleAdvance()
{
    // Without a window at once; in one, from the next turn of the event loop on, so that the
    // step that brought the text stays short.
    if (!window())
        advance();
    else if (!m_advance.isActive())
        m_advance.start();
}

QString AnswerMarkdownText::source() const
{
    if (m_followedRevision && m_answerModel)
        return m_answerModel->answer();
    return m_text;
}

AnswerScreenModel *AnswerMarkdownText::answerModel() const
{
    return m_answerModel;
}

void AnswerMarkdownText::setAnswerModel(AnswerScreenModel *model)
{
    if (m_answerModel == model)
        return;
    if (m_answerModel)
        disconnect(m_answerModel, nullptr, this, nullptr);
    m_answerModel = model;
    if (m_answerModel) {
        connect(m_answerModel, &AnswerScreenModel::answerChanged, this,
                &AnswerMarkdownText::followAnswer);
    }
    Q_EMIT answerModelChanged();
    if (m_answerModel)
        followAnswer();
    else
        setText(QString());
}

void AnswerMarkdownText::followAnswer()
{
    const quint64 revision = m_answerModel->answerRevision();
    const qsizetype length = m_answerModel->answer().size();
    // An answer of the same revision continues the one taken last: only its end is new, and
    // nothing before it needs comparing. Another revision replaced it: the text the blocks were
    // read from is gone, so the new one is laid out from the start.
    if (m_followedRevision == revision && length >= m_known) {
        if (length == m_known)
            return;
    } else {
        m_followedRevision = revision;
        m_text.clear();
        m_blocks.clear();
    }
    m_known = length;
    Q_EMIT textChanged();
    scheduleAdvance();
}

QString AnswerMarkdownText::text() const
{
    const QString whole = source();
    return m_known >= whole.size() ? whole : whole.first(m_known);
}

void AnswerMarkdownText::advance()
{
    // In a window, a turn of the event loop that already ran long (drew a frame, say) is left to
    // end first.
    if (window() && EventLoopTurn::hasRun(EventLoopTurn::deferrableWorkMs)) {
        m_advance.start();
        return;
    }
    // read here for the step, never kept: the blocks hold where their text lies in it
    const QString whole = source();
    m_known = std::min(m_known, whole.size());
    // Without a window, all of it at once.
    EventLoopTurn::StepBudget budget(textBudgetMs);
    do {
        const qsizetype left = m_known - m_blocks.length();
        const qsizetype length = !window() ? left : std::min(left, textStep);
        relayout(QStringView(whole).first(m_blocks.length() + length));
    } while (!isLaidOut() && budget.fitsAnother());
    if (!isLaidOut())
        m_advance.start();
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
    if (std::abs(m_laidOutWidth - effectiveWidth()) <= widthTolerance)
        return;
    relayout();
}

void AnswerMarkdownText::relayout(std::optional<QStringView> upTo)
{
    const double width = effectiveWidth();
    const bool newWidth = std::abs(m_laidOutWidth - width) > widthTolerance;
    std::size_t first = m_pieces.size(); // the blocks from here on are laid out anew
    double changedFrom = 0; // in the first of them, the drawing changed from here down
    if (upTo || m_pieces.empty()) {
        // The last block as shown: more text read into it continues it, or changes its last
        // words (a mark the new text closes), and its document is edited from there on rather
        // than filled anew.
        std::optional<AnswerMarkdownBlocks::Block> shown;
        if (m_blocks.count() > 0 && m_pieces.size() == m_blocks.count())
            shown = m_blocks.last();
        const std::size_t shownIndex = m_pieces.size() - 1;
        const QStringView text = upTo.value_or(QStringView());
        first = std::size_t(m_blocks.update(text));
        // an empty answer is one empty line, as one document of it is
        const std::size_t count = std::max<std::size_t>(m_blocks.count(), 1);
        first = std::min({first, count - 1, m_pieces.size()});
        if (m_pieces.size() > count)
            m_pieces.resize(count);
        for (std::size_t k = first; k < count; ++k) {
            if (k >= m_pieces.size())
                m_pieces.emplace_back();
            // a block that let go of its document is filled anew
            const bool held = bool(m_pieces[k].document);
            if (!held)
                m_pieces[k].document = std::make_unique<QTextDocument>();
            QTextDocument &document = *m_pieces[k].document;
            const AnswerMarkdownBlocks::Block block
                = k < m_blocks.count() ? m_blocks.block(k, text) : AnswerMarkdownBlocks::Block();
            std::optional<int> from;
            if (held && shown && k == shownIndex && k < m_blocks.count())
                from = AnswerMarkdownMetrics::extend(document, shown->text, shown->links,
                                                     block.text, block.links, {});
            if (!from)
                AnswerMarkdownMetrics::fill(document, block.text, block.links, {});
            layOutPiece(k, width);
            if (k == first && from)
                changedFrom = lineTop(document, *from);
        }
    }
    if (newWidth) {
        // The blocks in view (and a tile's worth around) now, the rest over the next frames;
        // without a window, all of them.
        QRectF near = visibleRect().adjusted(0, -tileMargin, 0, tileMargin);
        for (std::size_t k = 0; k < first; ++k) {
            const Piece &piece = m_pieces[k];
            if (!window() || (piece.top < near.bottom() && piece.top + piece.height > near.top()))
                layOutPiece(k, width);
        }
        first = 0;
        if (std::any_of(m_pieces.begin(), m_pieces.end(),
                        [width](const Piece &piece) { return piece.width != width; }))
            m_catchUp.start();
    }
    m_laidOutWidth = width;
    if (first >= m_pieces.size() || newWidth)
        changedFrom = 0;
    finishLayout(std::min(first, m_pieces.size() - 1), changedFrom);
}

double AnswerMarkdownText::lineTop(const QTextDocument &document, int position)
{
    // Lines above the one that holds the position keep their text and their breaks: text added
    // after them changes the lines from this one on.
    const QTextBlock block = document.findBlock(position);
    if (!block.isValid())
        return 0;
    double top = document.documentLayout()->blockBoundingRect(block).top();
    if (const QTextLayout *layout = block.layout()) {
        const QTextLine line = layout->lineForTextPosition(position - block.position());
        if (line.isValid())
            top += line.y();
    }
    return std::max(top, 0.0);
}

void AnswerMarkdownText::layOutPiece(std::size_t k, double width)
{
    Piece &piece = m_pieces[k];
    if (!piece.document)
        piece.document = filledDocument(k);
    piece.height = AnswerMarkdownMetrics::layOutExact(*piece.document, width);
    piece.width = width;
    piece.length = std::max(piece.document->characterCount() - 1, 0);
    piece.laidOut = true;
}

std::unique_ptr<QTextDocument> AnswerMarkdownText::filledDocument(std::size_t k) const
{
    auto document = std::make_unique<QTextDocument>();
    // While a new text waits to be read into blocks, the blocks shown still hold the old one: a
    // block past the new text's is empty until then.
    const AnswerMarkdownBlocks::Block block
        = k < m_blocks.count() ? m_blocks.block(k, source()) : AnswerMarkdownBlocks::Block();
    AnswerMarkdownMetrics::fill(*document, block.text, block.links, {});
    return document;
}

QTextDocument &AnswerMarkdownText::documentOf(std::size_t k) const
{
    const Piece &piece = m_pieces[k];
    if (!piece.document) {
        piece.document = filledDocument(k);
        // the same text at the same width: the height it was placed with
        AnswerMarkdownMetrics::layOutExact(*piece.document, piece.width);
    }
    return *piece.document;
}

QTextDocument &AnswerMarkdownText::readableDocument(std::size_t k,
                                                    std::unique_ptr<QTextDocument> &scratch) const
{
    if (m_pieces[k].document)
        return *m_pieces[k].document;
    scratch = filledDocument(k);
    return *scratch;
}

int AnswerMarkdownText::documentCount() const
{
    return int(std::count_if(m_pieces.begin(), m_pieces.end(),
                             [](const Piece &piece) { return bool(piece.document); }));
}

void AnswerMarkdownText::releaseFarDocuments(const QRectF &visible)
{
    // the last block keeps its document while text streams into it
    if (!window() || m_pieces.size() < 2)
        return;
    const double top = visible.isEmpty() ? 0 : visible.top() - documentMargin;
    const double bottom = visible.isEmpty() ? 0 : visible.bottom() + documentMargin;
    for (std::size_t k = 0; k + 1 < m_pieces.size(); ++k) {
        Piece &piece = m_pieces[k];
        if (piece.document && (piece.top + piece.height < top || piece.top > bottom))
            piece.document.reset();
    }
}

void AnswerMarkdownText::catchUp()
{
    // as advance(): a long turn of the event loop ends first, and a block is laid out only when
    // the last one's time still fits the budget
    if (window() && EventLoopTurn::hasRun(EventLoopTurn::deferrableWorkMs)) {
        m_catchUp.start();
        return;
    }
    const double width = m_laidOutWidth;
    EventLoopTurn::StepBudget budget(catchUpBudgetMs);
    std::optional<std::size_t> first;
    for (std::size_t k = 0; k < m_pieces.size(); ++k) {
        if (m_pieces[k].width == width)
            continue;
        if (first && !budget.fitsAnother())
            break;
        layOutPiece(k, width);
        first = first.value_or(k);
    }
    if (!first)
        return;
    if (std::any_of(m_pieces.begin(), m_pieces.end(),
                    [width](const Piece &piece) { return piece.width != width; }))
        m_catchUp.start();
    finishLayout(*first);
}

void AnswerMarkdownText::finishLayout(std::size_t first, double changedFrom)
{
    // where the tiles show the blocks from `first` on
    std::vector<std::pair<double, double>> before;
    before.reserve(m_pieces.size() - first);
    for (std::size_t k = first; k < m_pieces.size(); ++k)
        before.emplace_back(m_pieces[k].top, m_pieces[k].placedHeight);
    const double endBefore = m_placedEnd;
    placePieces(first);
    ++m_layoutCount;

    // A selection outlives a streamed delta; it is kept inside the new text.
    const int length = textLength();
    m_selectionAnchor = std::min(m_selectionAnchor, length);
    m_selectionPosition = std::min(m_selectionPosition, length);

    const TileChanges changes = tileChanges(first, changedFrom, before, endBefore);
    for (std::size_t k = first; k < m_pieces.size(); ++k)
        m_pieces[k].laidOut = false;
    m_tileOrigin += changes.shift;
    setImplicitSize(m_laidOutWidth, std::max(m_textHeight, minimumHeight));
    syncTiles();
    for (const auto &[top, bottom] : changes.spans)
        repaintSpan(top, bottom);
    Q_EMIT layoutChanged();
}

AnswerMarkdownText::TileChanges
AnswerMarkdownText::tileChanges(std::size_t first, double changedFrom,
                                const std::vector<std::pair<double, double>> &before,
                                double endBefore) const
{
    // The tiles follow the block in the middle of what shows when it kept its drawing and moved
    // by whole device pixels (its pixels then land on the same pixels); the rest keeps its place.
    TileChanges changes;
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QRectF visible = visibleRect();
    const double middle = visible.isEmpty() ? 0 : visible.center().y();
    for (std::size_t k = first; k < m_pieces.size(); ++k) {
        const auto [top, height] = before[k - first];
        if (middle < top || middle >= top + height)
            continue;
        const double moved = m_pieces[k].top - top;
        if (!m_pieces[k].laidOut && moved * ratio == std::round(moved * ratio))
            changes.shift = moved;
        break;
    }
    // A block repaints where it was laid out again, or where it moved against its tiles; the
    // blocks above `first` did not move, so they repaint when the tiles did. A pixel more on
    // either side takes in what a line draws past its block's edge.
    constexpr double edge = 1;
    auto repaint = [&changes](double top, double bottom) {
        if (!changes.spans.empty() && changes.spans.back().second >= top - 2 * edge)
            changes.spans.back().second = std::max(changes.spans.back().second, bottom + edge);
        else
            changes.spans.emplace_back(top - edge, bottom + edge);
    };
    if (changes.shift != 0 && first > 0)
        repaint(0, m_pieces[first].top);
    for (std::size_t k = first; k < m_pieces.size(); ++k) {
        const Piece &piece = m_pieces[k];
        const double bottom = piece.top + piece.height;
        if (piece.laidOut)
            repaint(piece.top + (k == first ? changedFrom : 0), bottom);
        else if (piece.top - before[k - first].first != changes.shift)
            repaint(piece.top, bottom);
    }
    // past the text's end, where it ended before (the tiles reach below it)
    if (m_placedEnd != endBefore + changes.shift)
        repaint(std::min(m_placedEnd, endBefore + changes.shift), qInf());
    return changes;
}

void AnswerMarkdownText::placePieces(std::size_t from)
{
    double top = from > 0 ? m_pieces[from - 1].top + m_pieces[from - 1].height : 0;
    int start = from > 0 ? m_pieces[from - 1].start + m_pieces[from - 1].length + 1 : 0;
    for (std::size_t k = from; k < m_pieces.size(); ++k) {
        Piece &piece = m_pieces[k];
        piece.top = top;
        piece.start = start;
        piece.placedHeight = piece.height;
        top += piece.height;
        start += piece.length + 1;
    }
    m_placedEnd = top;
    m_textHeight = std::ceil(top);
}

int AnswerMarkdownText::pieceAt(double y) const
{
    const auto after
        = std::upper_bound(m_pieces.begin(), m_pieces.end(), y,
                           [](double value, const Piece &piece) { return value < piece.top; });
    return std::max(int(after - m_pieces.begin()) - 1, 0);
}

int AnswerMarkdownText::textLength() const
{
    return m_pieces.empty() ? 0 : m_pieces.back().start + m_pieces.back().length;
}

QString AnswerMarkdownText::plainText() const
{
    QStringList texts;
    for (std::size_t k = 0; k < m_pieces.size(); ++k) {
        std::unique_ptr<QTextDocument> scratch;
        texts.append(readableDocument(k, scratch).toPlainText());
    }
    return texts.join(QLatin1Char('\n'));
}

void AnswerMarkdownText::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        syncTiles();
}

void AnswerMarkdownText::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (change != ItemSceneChange)
        return;
    disconnect(m_frameConnection);
    // Scrolling moves the answer without telling it: the tiles follow at every frame. The tiles
    // around what shows are made a few per frame drawn, however many layout steps run between two.
    disconnect(m_frameDrawnConnection);
    if (data.window) {
        m_frameConnection = connect(data.window, &QQuickWindow::afterAnimating, this,
                                    &AnswerMarkdownText::syncTiles);
        m_frameDrawnConnection = connect(data.window, &QQuickWindow::frameSwapped, this,
                                         [this] { m_aroundTilesMade = 0; });
    }
    syncTiles();
}

// The part of the item that can be seen: inside every clipping item around it and the window.
// Without a window, all of it.
QRectF AnswerMarkdownText::visibleRect() const
{
    QRectF rect(0, 0, std::max(width(), effectiveWidth()),
                std::max(height(), std::max(m_textHeight, minimumHeight)));
    const QQuickWindow *shownIn = window();
    if (!shownIn)
        return rect;
    for (const QQuickItem *item = parentItem(); item; item = item->parentItem()) {
        if (item->clip())
            rect &= mapRectFromItem(item, QRectF(0, 0, item->width(), item->height()));
    }
    return rect & mapRectFromScene(QRectF(0, 0, shownIn->width(), shownIn->height()));
}

int AnswerMarkdownText::tileIndexAt(double y) const
{
    return int(std::floor((y - m_tileOrigin) / tileHeight));
}

void AnswerMarkdownText::syncTiles()
{
    const double height = std::max(m_textHeight, minimumHeight);
    // the tiles that hold the item's first and last rows
    const int top = tileIndexAt(0);
    const int bottom = std::max(int(std::ceil((height - m_tileOrigin) / tileHeight)) - 1, top);
    const QRectF visible = visibleRect();
    // tileMargin above and below what shows, so a scroll finds them painted
    int first = top;
    int last = top - 1;
    if (!visible.isEmpty()) {
        first = std::max(tileIndexAt(visible.top() - tileMargin), top);
        last = std::min(tileIndexAt(visible.bottom() + tileMargin), bottom);
    }
    // Tiles that leave the range are kept aside for the next that enter it, with their pixels'
    // memory: a streamed answer scrolls a tile out at the top as one comes in at the bottom.
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (it->first < first || it->first > last) {
            it->second->setVisible(false);
            m_spareTiles.push_back(it->second);
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
    // The tiles in view now; those around them a few per frame, nearest first, so a screen that
    // appears is not held up painting what does not show.
    const int shownFirst = std::max(tileIndexAt(visible.top()), first);
    const int shownLast = std::min(tileIndexAt(visible.bottom()), last);
    for (int k = shownFirst; k <= shownLast; ++k)
        placeTile(k);
    bool left = false;
    for (int d = 1; shownFirst - d >= first || shownLast + d <= last; ++d) {
        for (const int k : {shownFirst - d, shownLast + d}) {
            if (k < first || k > last)
                continue;
            // A tile of another width (the text got a new one) paints all of it anew, as a new
            // tile does; until its turn it is set aside, its pixels being of the old width.
            const auto found = m_tiles.find(k);
            if (found == m_tiles.end() || found->second->width() != effectiveWidth()) {
                if (m_aroundTilesMade == aroundTilesPerFrame) {
                    if (found != m_tiles.end()) {
                        found->second->setVisible(false);
                        m_spareTiles.push_back(found->second);
                        m_tiles.erase(found);
                    }
                    left = true;
                    continue;
                }
                ++m_aroundTilesMade;
            }
            placeTile(k);
        }
    }
    if (left && window())
        window()->update(); // the next frame makes more
    // The tiles paint from the documents of the blocks they reach (and the block before, whose
    // last line may reach into them); blocks far from what shows let go of theirs.
    if (!m_pieces.empty() && last >= first) {
        const double rangeTop = m_tileOrigin + double(first) * tileHeight;
        const double rangeBottom = m_tileOrigin + double(last + 1) * tileHeight;
        for (auto k = std::size_t(std::max(pieceAt(rangeTop) - 1, 0));
             k < m_pieces.size() && m_pieces[k].top < rangeBottom; ++k)
            documentOf(k);
    }
    releaseFarDocuments(visible);
    while (m_spareTiles.size() > maximumSpareTiles) {
        delete m_spareTiles.back();
        m_spareTiles.pop_back();
    }
}

void AnswerMarkdownText::placeTile(int k)
{
    AnswerMarkdownTile *&tile = m_tiles[k];
    if (!tile && !m_spareTiles.empty()) {
        tile = m_spareTiles.back();
        m_spareTiles.pop_back();
        tile->setVisible(true);
        tile->update();
    }
    if (!tile)
        tile = new AnswerMarkdownTile(this);
    // A tile that moves keeps its pixels: it moves with the text it shows (see finishLayout()).
    tile->setPosition(QPointF(0, m_tileOrigin + double(k) * tileHeight));
    // The last tile is as tall as the others, reaching past the text's end: one that grew with
    // the text would be made anew at every delta.
    const QSizeF size(effectiveWidth(), tileHeight);
    if (tile->size() != size) {
        tile->setSize(size);
        tile->update(); // a resized tile keeps none of its pixels
    }
}

void AnswerMarkdownText::repaintTiles(double fromY)
{
    repaintSpan(fromY, qInf());
}

void AnswerMarkdownText::repaintSpan(double top, double bottom)
{
    // the text outside the span keeps its pixels: a streamed delta repaints its block's part of a
    // tile
    for (const auto &[index, tile] : m_tiles) {
        const double from = std::max(top - tile->y(), 0.0);
        const double to = std::min(bottom - tile->y(), tile->height());
        if (to <= from)
            continue;
        if (from == 0 && to == tile->height())
            tile->update();
        else
            tile->update(QRectF(0, from, tile->width(), to - from).toAlignedRect());
    }
}

QRegion AnswerMarkdownText::takePaintedArea()
{
    return std::exchange(m_paintedArea, QRegion());
}

void AnswerMarkdownText::paintSlice(QPainter *painter, const QRectF &slice) const
{
    if (m_pieces.empty())
        return;
    const int lo = std::min(m_selectionAnchor, m_selectionPosition);
    const int hi = std::max(m_selectionAnchor, m_selectionPosition);
    // only what the painter is to repaint (a tile's changed part)
    QRectF area = slice;
    if (painter->hasClipping())
        area &= painter->clipBoundingRect().translated(slice.topLeft());
    if (area.isEmpty())
        return;
    m_paintedArea += area.toAlignedRect();
    // from the block before, which may reach into the area's first row of pixels
    for (std::size_t k = std::size_t(std::max(pieceAt(area.top()) - 1, 0)); k < m_pieces.size();
         ++k) {
        const Piece &piece = m_pieces[k];
        if (piece.top >= area.bottom())
            break;
        // made on the main thread, for the tiles in range (see syncTiles())
        if (!piece.document)
            continue;
        painter->save();
        painter->translate(-slice.left(), piece.top - slice.top());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = area.translated(0, -piece.top);
        context.palette.setColor(QPalette::Text, AnswerMarkdownMetrics::textColour());
        if (lo != hi && hi > piece.start && lo <= piece.start + piece.length) {
            QTextCursor cursor(piece.document.get());
            cursor.setPosition(std::clamp(lo - piece.start, 0, piece.length));
            cursor.setPosition(std::clamp(hi - piece.start, 0, piece.length),
                               QTextCursor::KeepAnchor);
            QAbstractTextDocumentLayout::Selection selection;
            selection.cursor = cursor;
            selection.format.setBackground(IslandStyle::selection());
            context.selections.append(selection);
        }
        piece.document->documentLayout()->draw(painter, context);
        painter->restore();
    }
}

QString AnswerMarkdownText::linkAt(const QPointF &point) const
{
    if (m_pieces.empty())
        return {};
    const auto k = std::size_t(pieceAt(point.y()));
    return documentOf(k).documentLayout()->anchorAt(point - QPointF(0, m_pieces[k].top));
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
    if (m_pieces.empty())
        return 0;
    const auto k = std::size_t(pieceAt(point.y()));
    const Piece &piece = m_pieces[k];
    const int position
        = documentOf(k).documentLayout()->hitTest(point - QPointF(0, piece.top), Qt::FuzzyHit);
    return piece.start + std::max(position, 0);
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
    const int lo = std::min(m_selectionAnchor, m_selectionPosition);
    const int hi = std::max(m_selectionAnchor, m_selectionPosition);
    if (lo == hi)
        return {};
    QString text;
    for (std::size_t k = 0; k < m_pieces.size(); ++k) {
        const Piece &piece = m_pieces[k];
        const int end = piece.start + piece.length;
        if (hi <= piece.start && piece.start > 0)
            break;
        if (lo > end)
            continue;
        std::unique_ptr<QTextDocument> scratch;
        QTextCursor cursor(&readableDocument(k, scratch));
        cursor.setPosition(std::clamp(lo - piece.start, 0, piece.length));
        cursor.setPosition(std::clamp(hi - piece.start, 0, piece.length), QTextCursor::KeepAnchor);
        text += cursor.selectedText();
        if (hi > end && k + 1 < m_pieces.size())
            text += QLatin1Char('\n'); // the line break between two blocks
    }
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

void AnswerMarkdownText::selectAll()
{
    setSelection(0, textLength());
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
    const int position = positionAt(event->position());
    const auto k = std::size_t(pieceAt(event->position().y()));
    const Piece &piece = m_pieces[k];
    QTextCursor cursor(&documentOf(k));
    cursor.setPosition(std::clamp(position - piece.start, 0, piece.length));
    cursor.select(QTextCursor::WordUnderCursor);
    setSelection(piece.start + cursor.anchor(), piece.start + cursor.position());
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
