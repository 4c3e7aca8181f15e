#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// Closes the menus and popups of the island's window that close on a press outside them, on what
// their window does not tell them of: a press in another window of the program, the window losing
// the keyboard to another program's, and the island closing (`interactive` false), whose fade
// would otherwise leave them standing over it. `area` is an item of the island's window. The
// program's other windows (settings) use it too: a click on the island takes them no keyboard.
class IslandPopupCloser : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *area READ area WRITE setArea NOTIFY areaChanged)
    Q_PROPERTY(bool interactive READ isInteractive WRITE setInteractive NOTIFY interactiveChanged)

public:
    explicit IslandPopupCloser(QObject *parent = nullptr);

    QQuickItem *area() const { return m_area; }
    void setArea(QQuickItem *area);
    bool isInteractive() const { return m_interactive; }
    void setInteractive(bool interactive);

    // Closes the open popups of `window` that close on a press outside them; how many.
    static int closePopupsOf(QQuickWindow *window);

Q_SIGNALS:
    void areaChanged();
    void interactiveChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    void windowActiveChanged();

    QPointer<QQuickItem> m_area;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowChange;
    QMetaObject::Connection m_activeChange;
    bool m_interactive = true;
};
