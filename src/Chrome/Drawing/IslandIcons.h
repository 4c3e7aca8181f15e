#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The island's icon map: system-symbol names ("chevron.left", "mic.fill") to the SVG files of the
// `icons` resource. A name without a file resolves to a visible stand-in, never to nothing.
class IslandIcons : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static inline const QString fallbackName = QStringLiteral("questionmark.square.dashed");

    explicit IslandIcons(QObject *parent = nullptr);

    // The resource path of the icon of `name`, or of the stand-in when there is none.
    Q_INVOKABLE static QString path(const QString &name);
    Q_INVOKABLE static bool has(const QString &name);
    // Every name that has an icon, sorted.
    static QStringList names();
};
