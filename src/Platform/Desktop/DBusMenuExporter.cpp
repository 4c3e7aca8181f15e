/*
 * Serves the tray model as a flat D-Bus menu whose items all hang under one root. Host queries are
 * answered from the live model through properties(), which leaves out values equal to the
 * protocol's defaults; GetProperty() fills those in again. Clicks travel the other way, through
 * handleEvent() to the model's activateId(), while model changes raise m_revision and go out as
 * signals. The model is held by a guarded pointer, so queries made after its destruction find no
 * items.
 */
#include "DBusMenuExporter.h"

#include "TrayMenuModel.h"

#include <QTimer>

namespace {

// An item with this id would be answered as the root, so the model's ids must differ from it.
constexpr int RootId = 0;

const QString LabelKey = QStringLiteral("label");
const QString EnabledKey = QStringLiteral("enabled");
const QString TypeKey = QStringLiteral("type");
const QString ChildrenDisplayKey = QStringLiteral("children-display");

QVariantMap only(const QVariantMap &properties, const QStringList &names)
{
    // An empty list of names asks for every property.
    if (names.isEmpty())
        return properties;
    QVariantMap kept;
    for (const QString &name : names) {
        if (properties.contains(name))
            kept.insert(name, properties.value(name));
    }
    return kept;
}

} // namespace

DBusMenuExporter::DBusMenuExporter(TrayMenuModel *model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
    // Has to happen before exportOn(), because the exported slots and signals carry these types.
    registerDBusMenuTypes();
    connect(model, &TrayMenuModel::itemChanged, this, &DBusMenuExporter::itemChanged);
    connect(model, &TrayMenuModel::layoutChanged, this,
            [this] { Q_EMIT LayoutUpdated(++m_revision, RootId); });
}

DBusMenuExporter::~DBusMenuExporter()
{
    // An empty path means that exportOn() never succeeded and m_bus is still the unconnected
    // placeholder.
    if (!m_path.isEmpty())
        m_bus.unregisterObject(m_path);
}

bool DBusMenuExporter::exportOn(QDBusConnection bus, const QString &path)
{
    // Of the slots and signals, only those marked Q_SCRIPTABLE become visible on the bus.
    if (!bus.registerObject(path, this,
                            QDBusConnection::ExportScriptableContents
                                | QDBusConnection::ExportAllProperties))
        return false;
    // Remembered only after success, so the destructor cannot unregister a path that another
    // object holds.
    m_bus = bus;
    m_path = path;
    return true;
}

bool DBusMenuExporter::knows(int id) const
{
    return id == RootId || (m_model && m_model->rowOfId(id) >= 0);
}

QVariantMap DBusMenuExporter::properties(int id, const QStringList &names) const
{
    QVariantMap properties;
    if (id == RootId) {
        properties.insert(ChildrenDisplayKey, QStringLiteral("submenu"));
        return only(properties, names);
    }
    const int row = m_model ? m_model->rowOfId(id) : -1;
    if (row < 0)
        return {};
    const TrayMenuModel::Item &item = m_model->item(row);
    if (item.separator) {
        properties.insert(TypeKey, QStringLiteral("separator"));
    } else {
        properties.insert(LabelKey, item.text);
        // "enabled" defaults to true: only a disabled item says so.
        if (!item.enabled)
            properties.insert(EnabledKey, false);
    }
    return only(properties, names);
}

uint DBusMenuExporter::GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                                 DBusMenuLayoutItem &layout)
{
    layout = {parentId, properties(parentId, propertyNames), {}};
    // The menu is flat: only the root has children.
    if (parentId != RootId || recursionDepth == 0 || !m_model)
        return m_revision;
    // Depth 0 has returned the parent alone; any other depth, including -1 for unlimited, gives
    // this same single level.
    for (int row = 0; row < m_model->count(); ++row) {
        const int id = m_model->item(row).id;
        layout.children.append({id, properties(id, propertyNames), {}});
    }
    return m_revision;
}

DBusMenuItemPropertiesList DBusMenuExporter::GetGroupProperties(const QList<int> &ids,
                                                                const QStringList &propertyNames)
{
    DBusMenuItemPropertiesList list;
    // No ids asks for every item.
    QList<int> wanted = ids;
    if (wanted.isEmpty() && m_model) {
        for (int row = 0; row < m_model->count(); ++row)
            wanted.append(m_model->item(row).id);
    }
    for (int id : std::as_const(wanted)) {
        // Ids the menu does not have are left out of the answer.
        if (knows(id))
            list.append({id, properties(id, propertyNames)});
    }
    return list;
}

QDBusVariant DBusMenuExporter::GetProperty(int id, const QString &name)
{
    // An enabled item has no "enabled" entry in this map, so asking for it falls through to the
    // default of true below.
    const QVariantMap set = properties(id);
    if (set.contains(name))
        return QDBusVariant(set.value(name));
    // The protocol's defaults for what an item leaves out.
    if (name == EnabledKey || name == u"visible")
        return QDBusVariant(true);
    if (name == TypeKey)
        return QDBusVariant(QStringLiteral("standard"));
    return QDBusVariant(QString());
}

bool DBusMenuExporter::handleEvent(int id, const QString &eventId)
{
    if (!knows(id))
        return false;
    // Other events, such as "opened" or "hovered", are accepted without effect; true only says
    // that the id is known.
    if (eventId != u"clicked" || !m_model)
        return true;
    // Chosen after the host has its answer: the action may open windows or quit.
    QTimer::singleShot(0, m_model, [model = m_model, id] {
        // The captured pointer is a guarded copy and the model is the timer's context, so a model
        // destroyed in the meantime is not touched. Nothing of the exporter is captured, so it may
        // be gone by then.
        if (model)
            model->activateId(id);
    });
    return true;
}

void DBusMenuExporter::Event(int id, const QString &eventId, const QDBusVariant &, uint)
{
    handleEvent(id, eventId);
}

QList<int> DBusMenuExporter::EventGroup(const DBusMenuEventList &events)
{
    QList<int> idErrors;
    for (const DBusMenuEvent &event : events) {
        if (!handleEvent(event.id, event.eventId))
            idErrors.append(event.id);
    }
    return idErrors;
}

bool DBusMenuExporter::AboutToShow(int)
{
    // The layout is always current: nothing to update before the host shows it.
    return false;
}

QList<int> DBusMenuExporter::AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors)
{
    // Only the unknown ids are reported; the returned list names menus that need a new layout, and
    // it is empty for the same reason as in AboutToShow().
    for (int id : ids) {
        if (!knows(id))
            idErrors.append(id);
    }
    return {};
}

void DBusMenuExporter::itemChanged(int row)
{
    if (!m_model || row < 0 || row >= m_model->count())
        return;
    // Only the enabled state is announced here; changes to the set of items arrive through the
    // model's layoutChanged signal instead.
    const TrayMenuModel::Item &item = m_model->item(row);
    // The value is sent even when it is the default, so an open menu follows at once; the new
    // revision makes hosts that only watch the layout read it again.
    Q_EMIT ItemsPropertiesUpdated({{item.id, {{EnabledKey, item.enabled}}}}, {});
    Q_EMIT LayoutUpdated(++m_revision, RootId);
}
