#pragma once

#include "Platform/Desktop/PanelWindow.h"

#include <QQuickWindow>

class ExposedAreaRepaint;
class PassThroughContainer;

// The island's window: frameless, transparent, above everything, on every desktop, off the
// taskbar and the pager, and kept from taking the keyboard unless the island allows it. It is
// larger than the island (until its first frame, just as large as the closed pill and its glow);
// presses go through the container's hit test, and outside the island's input shape the mouse
// falls through to the windows below.
class NotchPanel : public QQuickWindow, public PanelWindow
{
    Q_OBJECT

public:
    explicit NotchPanel(PassThroughContainer *container);
    ~NotchPanel() override;

    // Picks how the program's windows draw, before the first is made: without a compositing
    // manager the panel is an opaque window cut to the island by an X shape, and that only shows
    // the desktop around it on the screen's own visual and colormap; OpenGL picks a visual of its
    // own, so the scene is drawn in software there (it is small), each frame as soon as it is
    // asked for.
    static void chooseSceneRenderer();

    // PanelWindow
    QRectF frame() const override;
    void setFrame(const QRectF &frame) override;
    double alpha() const override { return m_alpha; }
    void setAlpha(double alpha) override;
    void orderFront() override;
    bool allowsKey() const override { return m_allowsKey; }
    void setAllowsKey(bool allows) override;
    bool isKey() const override;
    void makeKeyAndOrderFront() override;
    void resignKey() override;
    void clearFocusedControl() override;
    bool ignoresMouseEvents() const override { return m_ignoresMouseEvents; }
    void setIgnoresMouseEvents(bool ignores) override;
    void setMouseRegion(const QRectF &region) override;
    bool limitsMouseToRegion() const override;
    QPointF pointerPosition() const override;

    // The island's outline in the panel's coordinates. Without a compositing manager the window is
    // cut to it, so the desktop shows around the island.
    void setIslandOutline(const QRectF &rect, double topRadius, double bottomRadius);

    // the panel's coordinates (origin bottom left) from window coordinates (origin top left)
    QPointF toContainer(const QPointF &windowPoint) const;

Q_SIGNALS:
    // The panel lost the keyboard.
    void keyResigned();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void exposeEvent(QExposeEvent *event) override;

private:
    void applyInputRegion();
    void applyVisibleRegion();
    QRect windowRect(const QRectF &containerRect) const;

    PassThroughContainer *m_container;
    bool m_allowsKey = false;
    bool m_ignoresMouseEvents = false;
    double m_alpha = 1;
    QRectF m_mouseRegion;
    QRectF m_outlineRect;
    double m_outlineTopRadius = 0;
    double m_outlineBottomRadius = 0;
    bool m_swallowingPress = false;
    bool m_wasActive = false;
    // The panel gave the keyboard away; the window system confirms it a moment later.
    bool m_resignedKey = false;
    bool m_hasCompositor = true;
    bool m_wasExposed = false;
    // made on the first expose of part of the window while it shows
    ExposedAreaRepaint *m_exposedAreaRepaint = nullptr;
};
