#pragma once

#include "Platform/Input/HotkeyRecorderModel.h"

#include <QObject>
#include <QtQml/qqml.h>

// The General pane's shortcut recorder as a type the pane can name.
struct HotkeyRecorderModelForeign
{
    Q_GADGET
    QML_FOREIGN(HotkeyRecorderModel)
    QML_NAMED_ELEMENT(HotkeyRecorderModel)
    QML_UNCREATABLE("The settings window makes the recorder.")
};
