#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The demo switches as the scenes' views read them.
class OnboardingDemoSwitches : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // square, rimless scenes (OnboardingDemoStage::preferSquareChrome), read when a view is built
    Q_PROPERTY(bool preferSquareChrome READ preferSquareChrome CONSTANT)

public:
    explicit OnboardingDemoSwitches(QObject *parent = nullptr);

    static bool preferSquareChrome();
};
