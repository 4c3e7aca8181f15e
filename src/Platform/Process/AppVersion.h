#pragma once

#include <QString>

// The running program's version as the user sees it: the release ("0.1.0", the application's
// version) and the build it came from (the number of commits of the source it was built from,
// "?" unknown). The program sets the build once at start; both are empty until set.
namespace AppVersion {
QString shortVersion();
QString build();
void setBuild(const QString &build);
} // namespace AppVersion
