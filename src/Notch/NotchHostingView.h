#pragma once

#include <QObject>
#include <functional>
#include <memory>

class FirstOpenPreparation;
class NotchViewModel;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

// Shows the island's root view (NotchRootView.qml) in the panel, filling it from the very top
// edge. The view reads the view-model's state itself.
class NotchHostingView : public QObject
{
    Q_OBJECT

public:
    NotchHostingView(QQuickWindow *window, NotchViewModel *vm, QQmlEngine *engine = nullptr);
    ~NotchHostingView() override;

    QQuickItem *rootItem() const { return m_root; }
    QQmlEngine *engine() const { return m_engine; }

    // What must happen before the island's screens load (the program sets the controls' style
    // there: the closed island's first frame needs neither them nor their controls). Called
    // before the screens' components start to load, whichever way: the first-open preparation
    // once the island is drawn, or a screen or band wanted earlier; it may run more than once.
    static void setBeforeScreensLoad(std::function<void()> hook);

private:
    void screensMayLoad();

    std::unique_ptr<QQmlEngine> m_ownedEngine;
    QQmlEngine *m_engine = nullptr;
    QQuickItem *m_root = nullptr;
    std::unique_ptr<FirstOpenPreparation> m_firstOpen;
    QList<QMetaObject::Connection> m_watchingViewModel;
};
