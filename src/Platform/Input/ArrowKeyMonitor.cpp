#include "ArrowKeyMonitor.h"

#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>

ArrowKeyMonitor::ArrowKeyMonitor(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

ArrowKeyMonitor::~ArrowKeyMonitor()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool ArrowKeyMonitor::isTyping()
{
    QObject *focus = QGuiApplication::focusObject();
    if (!focus)
        return false;
    // Text items and web pages answer whether they take input now; a web page's password input
    // turns the input method off but is still typed into.
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImHints);
    QCoreApplication::sendEvent(focus, &query);
    if (query.value(Qt::ImEnabled).toBool())
        return true;
    const auto hints = Qt::InputMethodHints(query.value(Qt::ImHints).toInt());
    return hints.testFlag(Qt::ImhHiddenText);
}

bool ArrowKeyMonitor::eventFilter(QObject *watched, QEvent *event)
{
    // A window passes its key on to its focused item, which comes past here again: only the
    // window's delivery is looked at, so one press is one call.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    if (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right)
        return false;
    if (isTyping() || !m_handler)
        return false;
    return m_handler(key->key() == Qt::Key_Left ? Arrow::Left : Arrow::Right);
}
