/*
 * Turns the reports of a drag gesture into a lifted row, a landing index and the shifts of the
 * rows between. Rows are known by the text of their key, and their last reported frames supply the
 * heights from which the landing index is worked out. A valid dragging key is what marks a drag as
 * going on; the start and hover indexes mean something only then. The controller does not reorder
 * its keys itself: it asks for the move by signal once the drag state is cleared.
 */
#include "GestureReorderController.h"

#include <cmath>
#include <limits>

namespace {

QString keyText(const QVariant &key)
{
    return key.toString();
}

} // namespace

GestureReorderController::GestureReorderController(QObject *parent)
    : QObject(parent)
{
}

QVariantList GestureReorderController::keys() const
{
    QVariantList keys;
    keys.reserve(m_keys.size());
    for (const QString &key : m_keys)
        keys.append(key);
    return keys;
}

void GestureReorderController::setKeys(const QVariantList &keys)
{
    QStringList texts;
    texts.reserve(keys.size());
    for (const QVariant &key : keys)
        texts.append(keyText(key));
    setKeyTexts(texts);
}

void GestureReorderController::setKeyTexts(const QStringList &keys)
{
    if (m_keys == keys)
        return;
    m_keys = keys;
    Q_EMIT keysChanged();
}

void GestureReorderController::setSpacing(double spacing)
{
    if (m_spacing == spacing)
        return;
    m_spacing = spacing;
    Q_EMIT spacingChanged();
}

void GestureReorderController::reportFrame(const QVariant &key, const QRectF &frame)
{
    // Stored by key and not by index, so a frame stays with its row when the order changes.
    m_frames.insert(keyText(key), frame);
}

bool GestureReorderController::isDragged(const QVariant &key) const
{
    return m_draggingKey.isValid() && keyText(m_draggingKey) == keyText(key);
}

void GestureReorderController::dragChanged(const QVariant &key, int index, double translation)
{
    if (!isDragged(key)) {
        // a new drag (or a drag of another row restarts with that row)
        m_draggingKey = key;
        m_startIndex = index;
        m_hoverIndex = index;
        // A row not reported yet gives a null frame here; the branch below fills it in on a later
        // change, once a frame has arrived.
        m_startFrame = m_frames.value(keyText(key));
        m_dragTranslation = 0;
        m_animatesShift = true;
    } else if (m_startFrame.isNull() && m_frames.contains(keyText(key))) {
        m_startFrame = m_frames.value(keyText(key));
    }
    m_dragTranslation = translation;
    m_hoverIndex = targetIndex(m_startFrame.center().y() + m_dragTranslation);
    Q_EMIT dragChanged();
}

void GestureReorderController::dragEnded()
{
    if (!m_draggingKey.isValid())
        return;
    // Copied first, because the reset below clears both indexes before the move is requested.
    const int from = m_startIndex;
    const int to = m_hoverIndex;
    // everything lands at once
    m_animatesShift = false;
    m_draggingKey = QVariant();
    m_dragTranslation = 0;
    m_hoverIndex = 0;
    m_startIndex = 0;
    Q_EMIT dragChanged();
    const int count = int(m_keys.size());
    // The keys may have been replaced during the drag, so both indexes are checked against the
    // present count. Without a move, committed() still follows.
    if (from != to && from >= 0 && from < count && to >= 0 && to < count)
        Q_EMIT moveRequested(from, to);
    Q_EMIT committed();
}

double GestureReorderController::heightOf(int index) const
{
    // The lifted row keeps the height it had when the drag took its frame, whatever is reported
    // for it since.
    if (index == m_startIndex && m_startFrame.height() > 0)
        return m_startFrame.height();
    if (index >= 0 && index < m_keys.size()) {
        const auto it = m_frames.constFind(m_keys.at(index));
        if (it != m_frames.constEnd())
            return it->height();
    }
    return defaultRowHeight;
}

int GestureReorderController::targetIndex(double y) const
{
    // Centres are laid out from 0 using heights alone, not the reported positions. Three rows of
    // 44 with spacing 6 have centres 22, 72 and 122: y = 100 is 28 from the second and 22 from the
    // third, so the result is 2. With no keys the start index is returned.
    double top = 0;
    double best = std::numeric_limits<double>::max();
    int result = m_startIndex;
    for (int k = 0; k < m_keys.size(); ++k) {
        const double h = heightOf(k);
        const double centre = top + h / 2;
        const double distance = std::abs(y - centre);
        if (distance < best) { // on a tie the lower index wins
            best = distance;
            result = k;
        } else if (centre > y) {
            break; // the centres only grow from here, and so do the distances
        }
        top += h + m_spacing;
    }
    return result;
}

double GestureReorderController::shiftFor(int index) const
{
    if (!m_draggingKey.isValid())
        return 0;
    const double h = m_startFrame.height() > 0 ? m_startFrame.height() : defaultRowHeight;
    const double step = h + m_spacing;
    // Only rows between start and hover make way, each by the lifted row's height plus one
    // spacing. Dragging row 1 to 3 with height 44 and spacing 6 moves rows 2 and 3 by -50; row 1
    // itself gets 0.
    if (m_startIndex < m_hoverIndex && index > m_startIndex && index <= m_hoverIndex)
        return -step;
    if (m_hoverIndex < m_startIndex && index >= m_hoverIndex && index < m_startIndex)
        return step;
    return 0;
}
