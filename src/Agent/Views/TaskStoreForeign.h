#pragma once

#include "Agent/Records/TaskStore.h"

#include <QObject>
#include <QtQml/qqml.h>

// The agent's task store as a type the views can name (`required property TaskStore tasks`);
// only the program makes stores.
struct TaskStoreForeign
{
    Q_GADGET
    QML_FOREIGN(TaskStore)
    QML_NAMED_ELEMENT(TaskStore)
    QML_UNCREATABLE("The program hands its task store to the views.")
};
