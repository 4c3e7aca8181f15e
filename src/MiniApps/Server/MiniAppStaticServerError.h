#pragma once

#include <QString>

// Why the file server could give no URL. The web view then loads the entry from disk.
struct MiniAppStaticServerError
{
    enum class Case {
        NotReady, // no port within the start-up wait
        BadURL, // the app id or entry leaves nothing to address
        Listener, // the listener could not be created; `listenerError` says why
    };

    Case kind = Case::NotReady;
    QString listenerError;

    QString description() const;
};
