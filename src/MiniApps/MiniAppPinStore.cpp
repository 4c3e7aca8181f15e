/*
 * Keeps the pinned ids in memory and mirrors them to the defaults. Ids given to isPinned(), pin()
 * and unpin() are trimmed first; a change builds a new list for publish(), which stores, saves and
 * signals it. Calls that change nothing neither write nor signal.
 */
#include "MiniAppPinStore.h"

#include "MiniApps/MiniAppOrderStore.h"
#include "Platform/Files/Defaults.h"
#include "Platform/Text/UnicodeText.h"

namespace {

MiniAppPinStore *g_override = nullptr;

} // namespace

MiniAppPinStore::MiniAppPinStore(Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_pinnedIds(MiniAppOrderStore::readIdList(defaults, PinsKey))
{
}

MiniAppPinStore &MiniAppPinStore::shared()
{
    if (g_override)
        return *g_override;
    static MiniAppPinStore store(Defaults::shared());
    return store;
}

void MiniAppPinStore::setShared(MiniAppPinStore *store)
{
    g_override = store;
}

bool MiniAppPinStore::isPinned(const QString &id) const
{
    return m_pinnedIds.contains(UnicodeText::trimmed(id));
}

bool MiniAppPinStore::pin(const QString &id)
{
    const QString trimmed = UnicodeText::trimmed(id);
    if (m_pinnedIds.contains(trimmed))
        return true;
    // Tested after the duplicate check, so pinning an id again succeeds even with a full list. A
    // saved list of six refuses new ids until it is down to three.
    if (m_pinnedIds.size() >= Limit)
        return false;
    publish(m_pinnedIds + QStringList {trimmed});
    return true;
}

void MiniAppPinStore::unpin(const QString &id)
{
    QStringList ids = m_pinnedIds;
    if (ids.removeAll(UnicodeText::trimmed(id)) > 0)
        publish(ids);
}

void MiniAppPinStore::prune(const QSet<QString> &validIds)
{
    QStringList kept;
    for (const QString &id : std::as_const(m_pinnedIds)) {
        if (validIds.contains(id))
            kept.append(id);
    }
    if (kept != m_pinnedIds)
        publish(kept);
}

void MiniAppPinStore::publish(const QStringList &ids)
{
    // Replaced before the signal, so a slot that reads pinnedIds() sees the new list.
    m_pinnedIds = ids;
    m_defaults.setValue(PinsKey, m_pinnedIds);
    Q_EMIT pinnedIdsChanged();
}
