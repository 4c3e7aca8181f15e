#pragma once

#include "Platform/Updates/UpdaterController.h"

// Holds the program's one updater. Created when the application entry is created, so the
// updater runs before launching has finished, and kept for the rest of the program.
class AppUpdater
{
public:
    static AppUpdater &shared();

    UpdaterController &controller() { return m_controller; }

private:
    AppUpdater();
    UpdaterController m_controller;
};
