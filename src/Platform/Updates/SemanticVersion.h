#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// A version as semantic versioning writes it: MAJOR.MINOR.PATCH with an optional pre-release
// ("-beta.2") and build metadata ("+deb12", ignored when comparing).
struct SemanticVersion
{
    qint64 major = 0;
    qint64 minor = 0;
    qint64 patch = 0;
    QStringList preRelease;

    static std::optional<SemanticVersion> parse(const QString &text);
    // Negative, zero or positive as this version is older than, equal to or newer than `other`.
    int compare(const SemanticVersion &other) const;
    QString toString() const;
};
