#pragma once

#include <QObject>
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

private:
    std::unique_ptr<QQmlEngine> m_ownedEngine;
    QQmlEngine *m_engine = nullptr;
    QQuickItem *m_root = nullptr;
    std::unique_ptr<FirstOpenPreparation> m_firstOpen;
};
