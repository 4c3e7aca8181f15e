#pragma once

#include "Updates/CheckForUpdatesViewModel.h"

#include <QObject>
#include <QtQml/qqml.h>

// Whether a check can start, as a type the Updates pane can name.
struct CheckForUpdatesViewModelForeign
{
    Q_GADGET
    QML_FOREIGN(CheckForUpdatesViewModel)
    QML_NAMED_ELEMENT(CheckForUpdatesViewModel)
    QML_UNCREATABLE("The settings window makes the view-model.")
};
