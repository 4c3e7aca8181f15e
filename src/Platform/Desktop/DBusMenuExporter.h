#pragma once

#include "DBusMenuTypes.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>

class TrayMenuModel;

// Puts the tray menu's items on the session bus as a D-Bus menu (com.canonical.dbusmenu, version
// 3), for StatusNotifierItem hosts that draw an item's menu themselves. The host reads the
// layout, asks before it shows the menu, and sends "clicked" when an item is chosen; a change of
// an item's enabled state is announced so an open menu follows it.
class DBusMenuExporter : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    static constexpr int ProtocolVersion = 3;

    explicit DBusMenuExporter(TrayMenuModel *model, QObject *parent = nullptr);
    ~DBusMenuExporter() override;

    // Exports the menu at `path`; false if the path is taken.
    bool exportOn(QDBusConnection bus, const QString &path);

    uint version() const { return ProtocolVersion; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }
    uint revision() const { return m_revision; }

    // An item's properties as the protocol names them (defaults left out), or the root's.
    QVariantMap properties(int id, const QStringList &names = {}) const;

public Q_SLOTS:
    // Answers (revision, layout), in the protocol's order.
    Q_SCRIPTABLE uint GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                                DBusMenuLayoutItem &layout);
    Q_SCRIPTABLE DBusMenuItemPropertiesList GetGroupProperties(const QList<int> &ids,
                                                               const QStringList &propertyNames);
    Q_SCRIPTABLE QDBusVariant GetProperty(int id, const QString &name);
    Q_SCRIPTABLE void Event(int id, const QString &eventId, const QDBusVariant &data,
                            uint timestamp);
    Q_SCRIPTABLE QList<int> EventGroup(const DBusMenuEventList &events);
    Q_SCRIPTABLE bool AboutToShow(int id);
    Q_SCRIPTABLE QList<int> AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors);

Q_SIGNALS:
    Q_SCRIPTABLE void ItemsPropertiesUpdated(const DBusMenuItemPropertiesList &updatedProps,
                                             const DBusMenuItemKeysList &removedProps);
    Q_SCRIPTABLE void LayoutUpdated(uint revision, int parent);
    Q_SCRIPTABLE void ItemActivationRequested(int id, uint timestamp);

private:
    bool knows(int id) const;
    // Returns false for an id the menu does not have.
    bool handleEvent(int id, const QString &eventId);
    void itemChanged(int row);

    QPointer<TrayMenuModel> m_model;
    QDBusConnection m_bus {QString()};
    QString m_path;
    uint m_revision = 1;
};
