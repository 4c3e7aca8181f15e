/*
 * Gives each error kind its text; the listener kind passes on the message stored with the error.
 */
#include "MiniAppStaticServerError.h"

QString MiniAppStaticServerError::description() const
{
    switch (kind) {
    case Case::NotReady:
        return QStringLiteral("Mini-app static server failed to start");
    case Case::BadURL:
        return QStringLiteral("Invalid mini-app URL");
    case Case::Listener:
        return listenerError;
    }
    return {};
}
