#pragma once

#include <QHash>
#include <QObject>
#include <QRectF>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The rules of the island's drag-to-reorder list: which row is lifted, where it would land, how
// far its neighbours slide aside, and the move at the end. Rows report their resting frames;
// the list's view only binds to what this computes.
class GestureReorderController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // the items' identities in the list's order
    Q_PROPERTY(QVariantList keys READ keys WRITE setKeys NOTIFY keysChanged)
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY dragChanged)
    Q_PROPERTY(QVariant draggingKey READ draggingKey NOTIFY dragChanged)
    Q_PROPERTY(int startIndex READ startIndex NOTIFY dragChanged)
    Q_PROPERTY(int hoverIndex READ hoverIndex NOTIFY dragChanged)
    Q_PROPERTY(double dragTranslation READ dragTranslation NOTIFY dragChanged)
    Q_PROPERTY(QRectF startFrame READ startFrame NOTIFY dragChanged)
    // neighbours slide with the reorder spring while a drag goes on, and land at once after it
    Q_PROPERTY(bool animatesShift READ animatesShift NOTIFY dragChanged)
    Q_PROPERTY(double dragThreshold READ dragThresholdPoints CONSTANT)

public:
    // a row never measured counts as this tall
    static constexpr double defaultRowHeight = 44;
    // the pointer must move this far before a drag starts
    static constexpr double dragThreshold = 3;

    explicit GestureReorderController(QObject *parent = nullptr);

    QVariantList keys() const;
    void setKeys(const QVariantList &keys);
    // The same keys as texts, for a list that knows them as such (no conversion per item).
    const QStringList &keyTexts() const { return m_keys; }
    void setKeyTexts(const QStringList &keys);
    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);
    bool dragging() const { return m_draggingKey.isValid(); }
    QVariant draggingKey() const { return m_draggingKey; }
    int startIndex() const { return m_startIndex; }
    int hoverIndex() const { return m_hoverIndex; }
    double dragTranslation() const { return m_dragTranslation; }
    QRectF startFrame() const { return m_startFrame; }
    bool animatesShift() const { return m_animatesShift; }
    static double dragThresholdPoints() { return dragThreshold; }

    // a row's resting frame in the list's coordinates
    Q_INVOKABLE void reportFrame(const QVariant &key, const QRectF &frame);
    // a change of the drag on the grab zone of the row holding `key` at `index`
    Q_INVOKABLE void dragChanged(const QVariant &key, int index, double translation);
    Q_INVOKABLE void dragEnded();
    // how far the row at `index` is moved while the drag goes on
    Q_INVOKABLE double shiftFor(int index) const;
    Q_INVOKABLE bool isDragged(const QVariant &key) const;

    // where the dragged row would land with its middle at `y`
    int targetIndex(double y) const;

Q_SIGNALS:
    void keysChanged();
    void spacingChanged();
    void dragChanged();
    // Move the item at `from` so that it lands at index `to`; emitted before committed().
    void moveRequested(int from, int to);
    // once at the end of every drag
    void committed();

private:
    double heightOf(int index) const;

    QStringList m_keys;
    double m_spacing = 6;
    QHash<QString, QRectF> m_frames;
    QVariant m_draggingKey;
    int m_startIndex = 0;
    int m_hoverIndex = 0;
    double m_dragTranslation = 0;
    QRectF m_startFrame;
    bool m_animatesShift = false;
};
