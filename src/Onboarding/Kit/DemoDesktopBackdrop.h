#pragma once

#include "DemoCachedCanvas.h"

#include <QImage>
#include <QtQml/qqmlregistration.h>

// The back of the demo desktop: the wallpaper scaled to fill (and cut to) the desktop, its
// highlight from the top edge to the middle, and the translucent menu bar with its hairline, the
// whole cut to rounded corners unless `cornerRadius` is 0. Drawn once per size; the scenes move
// over it.
class DemoDesktopBackdrop : public DemoCachedCanvas
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY backdropChanged)
    Q_PROPERTY(
        double menuBarHeight READ menuBarHeight WRITE setMenuBarHeight NOTIFY backdropChanged)

public:
    static inline const QString WallpaperPath
        = QStringLiteral(":/onboarding/OnboardingWallpaper.svg");

    explicit DemoDesktopBackdrop(QQuickItem *parent = nullptr);

    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    double menuBarHeight() const { return m_menuBarHeight; }
    void setMenuBarHeight(double height);

Q_SIGNALS:
    void backdropChanged();

private:
    QImage draw(QSize pixels, qreal dpr) const override;

    double m_cornerRadius = 28;
    double m_menuBarHeight = 22;
};
