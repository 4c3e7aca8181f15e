#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The apps screen's rows: the installed apps with the pinned ones first, in pin order, and the
// working order a drag changes. While a drag goes on, new apps and pins wait; its end reports the
// order (pinned apps back on top), which the island saves before it lists the apps again.
class MiniAppsListModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // the installed apps in list order, as MiniAppViewData::app maps
    Q_PROPERTY(QVariantList apps READ apps WRITE setApps NOTIFY appsChanged)
    Q_PROPERTY(QStringList pinnedIds READ pinnedIds WRITE setPinnedIds NOTIFY pinnedIdsChanged)
    Q_PROPERTY(bool isReordering READ isReordering WRITE setIsReordering NOTIFY isReorderingChanged)
    // the rows as shown: the app maps with `pinned` added
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)

public:
    explicit MiniAppsListModel(QObject *parent = nullptr);

    QVariantList apps() const { return m_apps; }
    void setApps(const QVariantList &apps);
    QStringList pinnedIds() const { return m_pinnedIds; }
    void setPinnedIds(const QStringList &ids);
    bool isReordering() const { return m_isReordering; }
    void setIsReordering(bool reordering);
    QVariantList rows() const { return m_rows; }

    // The drag's move within the rows as shown.
    Q_INVOKABLE void move(int from, int to);
    // The end of a drag: pinned apps return to the top; the order is reported.
    Q_INVOKABLE void commitOrder();

    // The pinned apps in pin order (pins without an app passed over), then the others in the
    // order given. An id given twice keeps its first app.
    static QVariantList pinnedFirst(const QVariantList &apps, const QStringList &pinIds);
    static QString idOf(const QVariant &app);

Q_SIGNALS:
    void appsChanged();
    void pinnedIdsChanged();
    void isReorderingChanged();
    void rowsChanged();
    void reorderRequested(const QStringList &ids);

private:
    void setRows(const QVariantList &ordered);

    QVariantList m_apps;
    QStringList m_pinnedIds;
    bool m_isReordering = false;
    QVariantList m_rows;
};
