#pragma once

#include "MiniApps/Packages/MiniAppManifestValidationError.h"

#include <QString>
#include <optional>

// A failed manifest read, package check, install or uninstall: either one of the package rules
// or a JSON or file-system failure with its own readable text.
class MiniAppError
{
public:
    MiniAppError(const MiniAppManifestValidationError &validation)
        : m_validation(validation)
    {
    }
    static MiniAppError platform(const QString &description);
    // Stores `value` where the caller asked for the reason of a failure (`out` may be null).
    static void report(MiniAppError *out, const MiniAppError &value)
    {
        if (out)
            *out = value;
    }

    const std::optional<MiniAppManifestValidationError> &validation() const { return m_validation; }
    bool is(MiniAppManifestValidationError::Case kind) const
    {
        return m_validation && m_validation->kind() == kind;
    }
    QString description() const;

private:
    MiniAppError() = default;
    std::optional<MiniAppManifestValidationError> m_validation;
    QString m_platformDescription;
};
