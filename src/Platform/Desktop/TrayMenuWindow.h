#pragma once

#include <QPointer>
#include <QRasterWindow>

class TrayMenuModel;

// The tray menu as a small popup drawn by hand: the island's dark menu panel (light when the
// desktop's palette is light), one row per item, thin dividers, dimmed disabled items and the
// current row highlighted. The pointer hovers and clicks; keys go to the model. It closes on a
// choice, Escape, a click elsewhere (it grabs the pointer while open) and when it loses focus.
class TrayMenuWindow : public QRasterWindow
{
    Q_OBJECT

public:
    explicit TrayMenuWindow(TrayMenuModel *model, QWindow *parent = nullptr);

    // Opens fresh (no row current) with its top left corner at `globalPos`, moved as little as
    // needed to stay on that screen: above the point when there is no room below.
    void popup(const QPoint &globalPos);
    // The rectangle the menu takes at `globalPos` on a screen whose free area is `available`.
    QRect placement(const QPoint &globalPos, const QRect &available) const;

    QSize contentSize() const;
    // The row under a point in the window (dividers included), or -1.
    int rowAt(const QPoint &pos) const;
    QRect rowRect(int row) const;
    bool isDark() const;
    // Draws the menu at contentSize() (the window's own drawing; tests draw it into images).
    void paint(QPainter &painter) const;

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    void close();
    void grab();

    QPointer<TrayMenuModel> m_model;
    bool m_wasActive = false;
};
