#pragma once

#include "Chrome/KeyedListModel.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

// The calendar's day list as a list model, one row per line it shows: the "Overdue" heading and
// the overdue items, then the day's items with the now line among them. The calendar's list view
// makes only the rows in view from it, however many tasks are overdue; a new list is told as the
// changes it makes (KeyedListModel), so the now line moving keeps the list where it is.
class CalendarDayRowsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the calendar's model")

public:
    enum class Kind { Heading, Item, NowLine };
    Q_ENUM(Kind)

    struct Row
    {
        Kind kind = Kind::Item;
        QString id; // the item's id; the heading and the now line have ids of their own
        QString taskId;
        QString title;
        QString timeText;
        QString kindText; // "Due" or "Reminder"
        bool isOverdue = false;
        bool isArmed = false;

        // a row that is no item (the overdue heading, the now line): its kind and its own id
        static Row marker(Kind kind, const QString &id)
        {
            Row row;
            row.kind = kind;
            row.id = id;
            return row;
        }

        friend bool operator==(const Row &, const Row &) = default;
    };

    enum Role {
        KindRole = Qt::UserRole + 1,
        TaskIdRole,
        TitleRole,
        TimeTextRole,
        KindTextRole,
        IsOverdueRole,
        IsArmedRole,
    };

    explicit CalendarDayRowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row> &rows() const { return m_rows; }
    void setRows(const QList<Row> &rows);

private:
    QList<Row> m_rows;
};
