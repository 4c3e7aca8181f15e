#pragma once

#include <QObject>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

// Where a control draws the frame that shows the keyboard is on it: over the whole control,
// except where the control runs past its window's edges (the wing bar's buttons hang over the
// screen's top edge), where the frame runs along the edge instead, so it is drawn whole.
class FocusFrame : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The part of `item` (in its own coordinates) its window shows; the whole item when it is in
    // no window yet.
    Q_INVOKABLE QRectF shownPart(QQuickItem *item) const;
};
