/*
 * Creates the shared object at the first call, whose thread it then belongs to.
 */
#include "AppEvents.h"

AppEvents &AppEvents::instance()
{
    static AppEvents events;
    return events;
}
