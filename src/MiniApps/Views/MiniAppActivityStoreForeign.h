#pragma once

#include "MiniApps/Activities/MiniAppActivityStore.h"

#include <QObject>
#include <QtQml/qqml.h>

// The apps' live activities as a type the views can name (an activity strip's `store`); only
// the program makes the store.
struct MiniAppActivityStoreForeign
{
    Q_GADGET
    QML_FOREIGN(MiniAppActivityStore)
    QML_NAMED_ELEMENT(MiniAppActivityStore)
    QML_UNCREATABLE("The program hands its activity store to the views.")
};
