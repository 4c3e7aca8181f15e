#pragma once

#include <QString>

// Whether the desktop has an application for links of a scheme ("geo"): one that the user chose
// in mimeapps.list, or one whose entry declares x-scheme-handler/<scheme> as the application
// folders' mimeinfo.cache lists them (what xdg-open consults too). Read at each call, so an
// application installed meanwhile counts.
class SchemeHandlers
{
public:
    SchemeHandlers() = delete;

    static bool isRegistered(const QString &scheme);
};
