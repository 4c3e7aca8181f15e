#pragma once

#include "Platform/Updates/Updater.h"

#include <QObject>
#include <QtQml/qqml.h>

// The program's updater as a type the Updates pane can name.
struct UpdaterForeign
{
    Q_GADGET
    QML_FOREIGN(Updater)
    QML_NAMED_ELEMENT(Updater)
    QML_UNCREATABLE("The program has one updater.")
};
