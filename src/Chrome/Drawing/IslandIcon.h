#pragma once

#include "IslandCanvasItem.h"
#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One icon of the island's icon map, drawn in a single colour and scaled to the item's size
// (square icons keep their aspect, centred).
class IslandIcon : public IslandCanvasItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // the file drawn: the name's icon or the visible stand-in
    Q_PROPERTY(QString source READ source NOTIFY nameChanged)

public:
    explicit IslandIcon(QQuickItem *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QString source() const;

    void paint(QPainter *painter) override;

    // The icon of `path` at `size` device pixels, tinted; cached renderers, main thread.
    static QImage render(const QString &path, QSize size, const QColor &color);

Q_SIGNALS:
    void nameChanged();
    void colorChanged();

private:
    static QImage draw(const QString &path, QSize size, const QColor &color);

    QString m_name;
    QColor m_color = Qt::white;
};
