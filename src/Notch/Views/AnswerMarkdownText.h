#pragma once

#include "Notch/Controller/AnswerMarkdownBlocks.h"

#include <QPointer>
#include <QQuickItem>
#include <QRegion>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class AnswerMarkdownTile;
class AnswerScreenModel;

// The answer's markdown, painted from the very document it was measured with, so the height it
// reports is exactly what is drawn. It is `layoutWidth` wide (at least 80) and as tall as its text
// (at least 20); the text can be selected with the mouse and copied, and a click on a link is
// always ours: only an http or https link (scheme written in lower case) is reported through
// linkActivated(), any other link does nothing.
//
// The text is laid out in blocks (AnswerMarkdownBlocks), one document each, stacked: a streamed
// delta re-lays out only the last block, and the blocks add up to exactly the document of the
// whole answer. Selection and positions run across blocks as through one document (a block ends
// where a line ends). Layout happens only when the text changes or the width moves by more than
// half a point, so updates from elsewhere on the screen leave layout and selection alone.
// Painting is split into tiles of at most tileHeight, made only for the part of the answer that
// can be seen (the scroll view around it clips the rest), so a long answer costs textures for
// one screenful and a delta repaints only the tiles of the blocks it changed. A new width lays out
// at once only the blocks that can be seen; the others follow a few milliseconds' worth at a time,
// so a long answer never holds up a frame (its height settles over the next frames). When blocks
// above what shows grow or shrink, the tiles move with the text below them and keep its pixels:
// a layout step repaints only the blocks it laid out and those that moved against their tiles.
// Only the blocks near what shows keep their documents: one far from it keeps its place, height
// and length, and its document is made again from its text when it comes near (or for a moment,
// to copy from it), so a long answer holds the layouts of a few screenfuls, not of all of it.
class AnswerMarkdownText : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("Notch/Controller/NotchViewModel.h")
    Q_MOC_INCLUDE("AnswerScreenModel.h")

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // The answer screen's model whose answer is the text, read here rather than bound in QML: a
    // string handed through QML stays referenced until the engine collects it, and meanwhile each
    // piece the stream appends to the answer would copy all of it.
    Q_PROPERTY(AnswerScreenModel *answerModel READ answerModel WRITE setAnswerModel NOTIFY
                   answerModelChanged)
    Q_PROPERTY(double layoutWidth READ layoutWidth WRITE setLayoutWidth NOTIFY layoutWidthChanged)
    // the measured height before the 20-point minimum
    Q_PROPERTY(double textHeight READ textHeight NOTIFY layoutChanged)
    Q_PROPERTY(int layoutCount READ layoutCount NOTIFY layoutChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged)
    // the link under the pointer, as written
    Q_PROPERTY(QString hoveredLink READ hoveredLink NOTIFY hoveredLinkChanged)

public:
    static constexpr double minimumWidth = 80;
    static constexpr double minimumHeight = 20;
    static constexpr double widthTolerance = 0.5;
    // low, so that a delta repaints little more than what it changed
    static constexpr double tileHeight = 128;
    // painted above and below what shows, so a scroll finds the text there
    static constexpr double tileMargin = 512;
    // tiles around what shows made per frame
    static constexpr int aroundTilesPerFrame = 2;
    // tiles out of view kept for reuse
    static constexpr std::size_t maximumSpareTiles = 2;
    // milliseconds of laying out at a new width per turn of the event loop
    static constexpr int catchUpBudgetMs = 2;
    // New text is laid out this many characters at a time, for at most textBudgetMs per turn of
    // the event loop: text that streams in faster than it can be laid out is shown a little later,
    // and never holds up a frame.
    static constexpr qsizetype textStep = 1024;
    static constexpr int textBudgetMs = 2;
    // blocks farther than this above or below what shows let go of their documents
    static constexpr double documentMargin = 2048;

    explicit AnswerMarkdownText(QQuickItem *parent = nullptr);
    ~AnswerMarkdownText() override;

    QString text() const;
    // Whether all of the text is laid out (a long text set at once is laid out over a few frames).
    bool isLaidOut() const { return m_blocks.length() >= m_known; }
    void setText(const QString &text);
    AnswerScreenModel *answerModel() const;
    void setAnswerModel(AnswerScreenModel *model);
    double layoutWidth() const { return m_layoutWidth; }
    void setLayoutWidth(double width);
    double textHeight() const { return m_textHeight; }
    int layoutCount() const { return m_layoutCount; }
    QString selectedText() const;
    QString hoveredLink() const { return m_hoveredLink; }

    // The text as laid out, blocks joined by their line breaks.
    QString plainText() const;
    int blockCount() const { return int(m_pieces.size()); }
    // One block's document (made again if the block let go of it), its top in the item and its
    // first position in the whole text.
    const QTextDocument &document(int block = 0) const { return documentOf(std::size_t(block)); }
    // The blocks that hold a document now.
    int documentCount() const;
    double blockTop(int block) const { return m_pieces[block].top; }
    int blockStart(int block) const { return m_pieces[block].start; }
    int tileCount() const { return int(m_tiles.size()); }
    // The target of the link at a point of the item, or nothing.
    QString linkAt(const QPointF &point) const;
    // A click on a link: reports it when it is a web link; true when the click was a link's.
    bool activateLink(const QString &href);

    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void copySelection() const;

    // for the tiles
    void paintSlice(QPainter *painter, const QRectF &slice) const;
    // The part of the item the tiles painted since this was last asked, in whole points: what a
    // change cost in painting.
    QRegion takePaintedArea();

Q_SIGNALS:
    void textChanged();
    void answerModelChanged();
    void layoutWidthChanged();
    void layoutChanged();
    void selectionChanged();
    void hoveredLinkChanged();
    void linkActivated(const QUrl &url);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    struct Piece
    {
        // none while the block is far from what shows (see releaseFarDocuments()); made again
        // on demand, so also from const readers
        mutable std::unique_ptr<QTextDocument> document;
        double top = 0;
        double height = 0; // not rounded
        int start = 0; // first position in the whole text
        int length = 0; // positions, without the break after it
        double width = 0; // laid out at
        double placedHeight = 0; // the height its tiles show it at
        bool laidOut = false; // laid out since it was last placed: its drawing may have changed
    };

    double effectiveWidth() const;
    void relayoutIfNeeded();
    // Lays out the text up to the end of `upTo` (the text's beginning), if given, and whatever a
    // new width changes.
    void relayout(std::optional<QStringView> upTo = std::nullopt);
    // Lays out more of the text, a few milliseconds' worth, and the rest on the next turns.
    void advance();
    void layOutPiece(std::size_t k, double width);
    // A document of block k's text, not laid out.
    std::unique_ptr<QTextDocument> filledDocument(std::size_t k) const;
    // Block k's document, made again and laid out at the block's width if it had let go of it.
    QTextDocument &documentOf(std::size_t k) const;
    // Block k's document to read text from: its own, or one of its text made into `scratch` for
    // the moment when it let go of it (kept so, since a read is no reason to hold it again).
    QTextDocument &readableDocument(std::size_t k, std::unique_ptr<QTextDocument> &scratch) const;
    // Blocks far above or below `visible` let go of their documents.
    void releaseFarDocuments(const QRectF &visible);
    // Blocks still laid out at an earlier width, a few at a time (see relayout()).
    void catchUp();
    // Places the blocks from `first` on and repaints from `changedFrom` below the top of it.
    void finishLayout(std::size_t first, double changedFrom = 0);
    // The top of the line that holds a position of a laid-out document.
    static double lineTop(const QTextDocument &document, int position);
    void placePieces(std::size_t from);
    // What a layout step changed for the tiles: how far the text they show moved (they move with
    // it), and the spans of the item, from the top down, to repaint once they did.
    struct TileChanges
    {
        double shift = 0;
        std::vector<std::pair<double, double>> spans;
    };
    // From the blocks' places before and after the step that laid out those from `first` on.
    TileChanges tileChanges(std::size_t first, double changedFrom,
                            const std::vector<std::pair<double, double>> &before,
                            double endBefore) const;
    int pieceAt(double y) const;
    int textLength() const;
    QRectF visibleRect() const;
    void syncTiles();
    // The tile at index k, made or taken from the spare ones, in its place.
    void placeTile(int k);
    void repaintTiles(double fromY = 0);
    void repaintSpan(double top, double bottom);
    int tileIndexAt(double y) const;
    int positionAt(const QPointF &point) const;
    void setSelection(int anchor, int position);
    void setHoveredLink(const QString &link);

    QPointer<AnswerScreenModel> m_answerModel;
    // the model's answer revision the text was last taken from
    std::optional<quint64> m_followedRevision;
    void followAnswer();
    // The text the blocks were read from: the model's answer or the text set.
    QString source() const;
    void scheduleAdvance();
    double m_layoutWidth = 0;
    double m_laidOutWidth = -1;
    double m_textHeight = 0;
    int m_layoutCount = 0;
    AnswerMarkdownBlocks m_blocks;
    std::vector<Piece> m_pieces;
    std::map<int, AnswerMarkdownTile *> m_tiles; // by index from the top
    int m_aroundTilesMade = 0; // since the last frame was drawn
    // where tile 0 begins: tiles lie on a grid that moves with the text they show
    double m_tileOrigin = 0;
    double m_placedEnd = 0; // the text's end as its tiles show it
    std::vector<AnswerMarkdownTile *> m_spareTiles; // hidden, for reuse
    QMetaObject::Connection m_frameConnection;
    QMetaObject::Connection m_frameDrawnConnection;
    QTimer m_catchUp;
    // The text when it was set rather than followed from the answer model; while it follows
    // the model, the model's answer is the text, read when needed and never kept here.
    QString m_text;
    qsizetype m_known = 0; // characters of the text taken; those past the blocks' are not laid out
    QTimer m_advance;

    int m_selectionAnchor = 0;
    int m_selectionPosition = 0;
    QString m_pressedLink;
    bool m_selecting = false;
    QString m_hoveredLink;
    mutable QRegion m_paintedArea;
};
