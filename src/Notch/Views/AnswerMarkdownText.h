#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QTextDocument>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <vector>

class AnswerMarkdownTile;

// The answer's markdown, painted from the very document it was measured with, so the height it
// reports is exactly what is drawn. It is `layoutWidth` wide (at least 80) and as tall as its text
// (at least 20); the text can be selected with the mouse and copied, and a click on a link is
// always ours: only an http or https link (scheme written in lower case) is reported through
// linkActivated(), any other link does nothing.
//
// The document is refilled only when the text changes or the width moves by more than half a
// point, so updates from elsewhere on the screen leave layout and selection alone. Painting is
// split into tiles of at most tileHeight, so a long answer never needs one oversized texture.
class AnswerMarkdownText : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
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
    static constexpr double tileHeight = 512;

    explicit AnswerMarkdownText(QQuickItem *parent = nullptr);
    ~AnswerMarkdownText() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    double layoutWidth() const { return m_layoutWidth; }
    void setLayoutWidth(double width);
    double textHeight() const { return m_textHeight; }
    int layoutCount() const { return m_layoutCount; }
    QString selectedText() const;
    QString hoveredLink() const { return m_hoveredLink; }

    const QTextDocument &document() const { return m_document; }
    // The target of the link at a point of the item, or nothing.
    QString linkAt(const QPointF &point) const;
    // A click on a link: reports it when it is a web link; true when the click was a link's.
    bool activateLink(const QString &href);

    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void copySelection() const;

    // for the tiles
    void paintSlice(QPainter *painter, const QRectF &slice) const;

Q_SIGNALS:
    void textChanged();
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

private:
    double effectiveWidth() const;
    void relayoutIfNeeded();
    void relayout();
    void syncTiles();
    void repaintTiles();
    int positionAt(const QPointF &point) const;
    void setSelection(int anchor, int position);
    void setHoveredLink(const QString &link);

    QString m_text;
    QString m_laidOutText;
    double m_layoutWidth = 0;
    double m_laidOutWidth = -1;
    double m_textHeight = 0;
    int m_layoutCount = 0;
    QTextDocument m_document;
    std::vector<AnswerMarkdownTile *> m_tiles;

    int m_selectionAnchor = 0;
    int m_selectionPosition = 0;
    QString m_pressedLink;
    bool m_selecting = false;
    QString m_hoveredLink;
};
