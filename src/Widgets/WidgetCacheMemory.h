#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The in-memory half of a widget cache: entries by key with least-recently-used eviction.
template<typename Entry> class WidgetCacheMemory
{
public:
    explicit WidgetCacheMemory(int maxItems)
        : m_maxItems(maxItems)
    {
    }

    // The entry, made the most recently used; null when there is none.
    const Entry *find(const QString &key)
    {
        const auto it = m_entries.constFind(key);
        if (it == m_entries.constEnd())
            return nullptr;
        touch(key);
        return &it.value();
    }
    bool contains(const QString &key) const { return m_entries.contains(key); }

    // Inserts or replaces, makes the key the most recently used and evicts the least recently
    // used entries beyond the limit.
    void insert(const QString &key, Entry entry)
    {
        m_entries.insert(key, std::move(entry));
        touch(key);
        while (m_order.size() > m_maxItems)
            m_entries.remove(m_order.takeFirst());
    }
    void remove(const QString &key)
    {
        m_entries.remove(key);
        m_order.removeAll(key);
    }

    // Keys, least recently used first.
    const QStringList &order() const { return m_order; }

private:
    void touch(const QString &key)
    {
        m_order.removeAll(key);
        m_order.append(key);
    }

    int m_maxItems;
    QHash<QString, Entry> m_entries;
    QStringList m_order;
};
