#pragma once

#include "Agent/Dates/AgentCalendar.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The compact date-and-time picker of the tasks screen's add row: the moment it shows as text,
// and, while it is open, a month of days to pick from and the hour and minute. Every pick
// reports the whole moment through picked(); the month shown moves without picking.
class DateTimePickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QDateTime value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString text READ text NOTIFY valueChanged)
    Q_PROPERTY(int hour READ hour NOTIFY valueChanged)
    Q_PROPERTY(int minute READ minute NOTIFY valueChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY monthChanged)
    // [{date, day, isCurrentMonth, isSelected, isToday}], 42 days from the week's first day
    Q_PROPERTY(QVariantList days READ days NOTIFY monthChanged)
    Q_PROPERTY(QStringList weekdaySymbols READ weekdaySymbols CONSTANT)
    // the day the keyboard is on in the month shown (ISO date): the picked one when the popup
    // opens, moved by the grid's keys, always in the month shown
    Q_PROPERTY(QString keyDay READ keyDay NOTIFY keyDayChanged)

public:
    explicit DateTimePickerModel(QObject *parent = nullptr);

    // Tests fix the calendar; the program uses the user's.
    void setCalendar(const AgentCalendar &calendar);

    QDateTime value() const { return m_value; }
    // Shows `value` (an invalid value shows now) and its month; reports nothing.
    void setValue(const QDateTime &value);
    QString text() const;
    int hour() const;
    int minute() const;
    QString monthTitle() const;
    QVariantList days() const;
    QStringList weekdaySymbols() const;
    QString keyDay() const { return m_keyDay.toString(Qt::ISODate); }

    // Moves the keyboard's day by a key of the grid (MonthGridKeys), showing its month; false
    // for a key the grid does not take. Nothing is picked.
    Q_INVOKABLE bool moveKeyDay(int key);
    // The months move the keyboard's day with them.
    Q_INVOKABLE void showPreviousMonth();
    Q_INVOKABLE void showNextMonth();
    // A day keeps the time shown; a skipped wall-clock time moves to the next one that exists.
    Q_INVOKABLE void pickDay(const QString &isoDate);
    Q_INVOKABLE void pickHour(int hour);
    Q_INVOKABLE void pickMinute(int minute);

Q_SIGNALS:
    void valueChanged();
    void monthChanged();
    void keyDayChanged();
    void picked(const QDateTime &value);

private:
    QDateTime local() const;
    void pick(QDate date, QTime time);
    void showKeyDay(QDate day);

    AgentCalendar m_calendar;
    QDateTime m_value;
    QDate m_month; // the first day of the month shown
    QDate m_keyDay; // in the month shown
};
