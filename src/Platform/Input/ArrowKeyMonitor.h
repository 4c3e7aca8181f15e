#pragma once

#include <QObject>
#include <functional>

// Watches the left and right arrow keys pressed in the program's own windows, for a use beside
// moving through text: a handler sees each plain press (no modifier) and swallows it by
// returning true. A press made while the focused item takes typed text (a text field, an editor,
// an input of a web page) always reaches that item, so the caret moves as usual.
class ArrowKeyMonitor : public QObject
{
    Q_OBJECT

public:
    enum class Arrow { Left, Right };
    using Handler = std::function<bool(Arrow arrow)>;

    // Installed on the application from construction on; gone with the monitor.
    explicit ArrowKeyMonitor(Handler handler, QObject *parent = nullptr);
    ~ArrowKeyMonitor() override;

    // Whether the program's focused item takes typed text.
    static bool isTyping();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Handler m_handler;
};
