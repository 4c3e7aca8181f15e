#include "NotchWindowController.h"

#include "NotchViewModel.h"

NotchWindowController::NotchWindowController(NotchViewModel *vm, QObject *parent)
    : QObject(parent)
    , m_vm(vm)
{
}

NotchWindowController::~NotchWindowController() = default;

void NotchWindowController::syncChrome(bool) {}
