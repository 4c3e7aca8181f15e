/*
 * Builds the one line of text for a refusal from its kind: three kinds put a fixed prefix before
 * `detail`, two ignore `detail`, and Other passes it through unchanged.
 */
#include "RavloError.h"

QString RavloError::description() const
{
    switch (kind) {
    case Case::PermissionDenied:
        return QStringLiteral("Permission denied: ") + detail;
    case Case::MissingField:
        return QStringLiteral("Missing field: ") + detail;
    case Case::UnknownType:
        return QStringLiteral("Unknown Ravlo type: ") + detail;
    case Case::HostUnavailable:
        return QStringLiteral("Host unavailable");
    case Case::InvalidURL:
        return QStringLiteral("Invalid URL (http/https only)");
    case Case::Other:
        return detail;
    }
    return detail;
}
