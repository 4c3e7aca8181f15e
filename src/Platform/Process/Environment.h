#pragma once

#include <QByteArray>

namespace Environment {

// The launch switches (BRIMLET_RUN_GATE, …) count only when set to exactly "1": "true", "01" or
// " 1" leave them off.
inline bool isSwitchOn(const char *name)
{
    return qgetenv(name) == QByteArrayLiteral("1");
}

} // namespace Environment
