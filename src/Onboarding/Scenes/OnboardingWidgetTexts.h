#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What the onboarding's sample mini-apps derive from the values they are given: the focus
// timer's time text and the share of its preset still left, and the pacer's visible trace.
class OnboardingWidgetTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // the least of the pacer's outline that is ever traced
    static constexpr double MinimumTrace = 0.08;

    explicit OnboardingWidgetTexts(QObject *parent = nullptr);

    // "45:00" for 2700: minutes (never rolled into hours) and two-digit seconds.
    Q_INVOKABLE static QString timeText(int seconds);
    // `seconds` over the preset's length (at least 1 s), within 0 and 1.
    Q_INVOKABLE static double timerProgress(int seconds, int presetMinutes);
    // The focus timer's week: six fixed days, then the progress.
    Q_INVOKABLE static QList<double> timerChart(double progress);
    // The characters of a count rolling from `from` to `to`, right-aligned (the shorter text
    // padded with nothing on the left), each {from, to, digit, rolls}: a digit that changes
    // rolls, every other character stays; a digit keeps one width whichever it is.
    Q_INVOKABLE static QVariantList rollingCharacters(const QString &from, const QString &to);
    // "Remaining 45:00"
    Q_INVOKABLE static QString ringAccessibleName(int seconds);
    // `sideProgress` within the traced range, 0.08 to 1.
    Q_INVOKABLE static double breathTrim(double sideProgress);
};
