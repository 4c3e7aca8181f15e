#pragma once

#include "Notch/Controller/IslandState.h"
#include "NotchRootModel.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class IslandWingItems;
class NotchViewModel;

// The navigation band beside the notch: the left wing's back button or the ask home's task and
// calendar shortcuts, the right wing's history and apps shortcuts, the switch between tasks and
// calendar, or a spinner while a question is being thought about. Each wing is a list of items,
// {kind, title, icon, tooltip, enabled, action}, where kind is "back", "icon" or "spinner".
class IslandWingBarModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(NotchViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    // the root view's rules, told which screen a button aimed at switches to (may be null)
    Q_PROPERTY(NotchRootModel *rootModel READ rootModel WRITE setRootModel NOTIFY rootModelChanged)
    // each wing heard of on its own
    Q_PROPERTY(QVariantList left READ left NOTIFY leftChanged)
    Q_PROPERTY(QVariantList right READ right NOTIFY rightChanged)
    // the same wings as list models, which change their buttons in place (see IslandWingItems)
    Q_PROPERTY(QAbstractItemModel *leftWing READ leftWing CONSTANT)
    Q_PROPERTY(QAbstractItemModel *rightWing READ rightWing CONSTANT)

public:
    enum class Action {
        None,
        ShowApps,
        CloseApps,
        CloseTasks,
        CloseCalendar,
        CancelProposals,
        AnswerBack, // back to the history for an answer opened from it, else a new topic
        CloseHistory,
        ShowTasks,
        ShowCalendar,
        ShowHistory,
    };
    Q_ENUM(Action)

    struct Item
    {
        QString kind; // "back", "icon" or "spinner"
        QString title;
        QString icon;
        QString tooltip;
        bool enabled = true;
        Action action = Action::None;

        QVariantMap toVariant() const;
        friend bool operator==(const Item &, const Item &) = default;
    };

    explicit IslandWingBarModel(QObject *parent = nullptr);

    NotchViewModel *viewModel() const { return m_vm; }
    void setViewModel(NotchViewModel *vm);

    QList<Item> leftItems() const;
    QList<Item> rightItems() const;
    QVariantList left() const;
    QVariantList right() const;
    QAbstractItemModel *leftWing() const;
    QAbstractItemModel *rightWing() const;

    NotchRootModel *rootModel() const { return m_root; }
    void setRootModel(NotchRootModel *root);

    Q_INVOKABLE void trigger(IslandWingBarModel::Action action);
    // The pointer or the keyboard is on the button of `action`: the screen it switches to, if it
    // opens one of its own, is made ahead (NotchRootModel::aimAt).
    Q_INVOKABLE void aim(IslandWingBarModel::Action action);
    // The screen `action` opens; Idle for an action that goes back or closes something, whose
    // screen depends on where the island came from.
    static IslandState screenOpenedBy(Action action);
    // the notch gap between the wings
    Q_INVOKABLE void collapse();

Q_SIGNALS:
    void viewModelChanged();
    void rootModelChanged();
    void leftChanged();
    void rightChanged();

private:
    // The views hear of a change only when a wing's items changed.
    void refresh();

    QPointer<NotchViewModel> m_vm;
    QPointer<NotchRootModel> m_root;
    QList<Item> m_left;
    QList<Item> m_right;
    IslandWingItems *m_leftWing;
    IslandWingItems *m_rightWing;
};
