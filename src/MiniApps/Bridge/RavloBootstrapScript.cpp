/*
 * Reads the bridge's page script from the program's resources on first use and keeps the text for
 * later calls.
 */
#include "RavloBootstrapScript.h"

#include <QFile>

const QString &RavloBootstrapScript::text()
{
    static const QString script = [] {
        QFile file(QStringLiteral(":/miniapps/RavloBootstrap.js"));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }();
    return script;
}
