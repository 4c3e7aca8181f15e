#pragma once

#include "Agent/Records/AgentProject.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// Guesses the project a new task belongs to when nobody named one, from keywords in its text:
// shopping words point to "Shopping"/"Покупки", work words to "Work"/"Работа", anything else to
// "Home"/"Дом", else to the first project given.
class ProjectRouter
{
public:
    ProjectRouter() = delete;

    // `projects` in list order (the store's unarchived projects). None only for an empty list.
    static std::optional<QUuid> suggestProjectId(const QString &text,
                                                 const QList<AgentProject> &projects);
};
