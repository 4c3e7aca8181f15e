#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>

class Defaults;

// The apps pinned to the ask home, in pin order, at most four new pins; kept in the defaults
// under "miniApp.home.pins". Main thread only.
class MiniAppPinStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList pinnedIds READ pinnedIds NOTIFY pinnedIdsChanged)

public:
    static inline const QString PinsKey = QStringLiteral("miniApp.home.pins");
    static constexpr int Limit = 4;

    // Reads the pins once, as saved (a longer list written by another hand is kept whole).
    explicit MiniAppPinStore(Defaults &defaults, QObject *parent = nullptr);

    // The program's store over the shared defaults, made on first use; tests install their own.
    static MiniAppPinStore &shared();
    static void setShared(MiniAppPinStore *store); // nullptr restores the program's store

    const QStringList &pinnedIds() const { return m_pinnedIds; }
    bool isPinned(const QString &id) const;

    // True when the id is pinned afterwards; false when the limit refused it.
    bool pin(const QString &id);
    void unpin(const QString &id);
    // Drops every pin whose id is not in `validIds`.
    void prune(const QSet<QString> &validIds);

Q_SIGNALS:
    void pinnedIdsChanged();

private:
    void publish(const QStringList &ids);

    Defaults &m_defaults;
    QStringList m_pinnedIds;
};
