#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

class QWindow;

// The program's own windows as the island's outside-input rules see them: which one has the
// keyboard, which are visible and where. Frames are in the island's coordinates (origin at the
// bottom left of the primary screen).
class AppWindows
{
public:
    struct Window
    {
        QString identifier; // the window's object name, e.g. "brimlet.onboarding"
        QRectF frame;
        bool visible = false;
        bool isPanel = false;
        // A dialog attached to the panel (transient for it); the Linux stand-in for a sheet.
        bool isPanelSheet = false;
        // the window system's id (0 before the window is made)
        quint64 id = 0;
        bool operator==(const Window &) const = default;
    };

    virtual ~AppWindows() = default;

    // One of the program's windows has the keyboard.
    virtual bool isApplicationActive() const = 0;
    virtual std::optional<Window> keyWindow() const = 0;
    // Every top-level window of the program, in the application's order.
    virtual QList<Window> windows() const = 0;
};

// The running program's windows through Qt.
class QtAppWindows : public AppWindows
{
public:
    explicit QtAppWindows(const QWindow *panel);

    bool isApplicationActive() const override;
    std::optional<Window> keyWindow() const override;
    QList<Window> windows() const override;

private:
    Window describe(const QWindow *window) const;
    const QWindow *m_panel;
};
