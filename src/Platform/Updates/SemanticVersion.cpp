/*
 * Reads, orders and prints semantic versions. A regular expression checks the overall shape, then
 * numericPart refuses what the expression lets through: leading zeros and numbers too large for
 * qint64. Comparison relies on those checks, since it converts numeric identifiers without testing
 * for failure. Build metadata is matched but not kept, so "1.2.3+deb12" prints as "1.2.3".
 */
#include "SemanticVersion.h"

#include <QRegularExpression>

namespace {

std::optional<qint64> numericPart(const QString &text)
{
    // A lone "0" is a valid number, while "01" is refused.
    if (text.isEmpty() || (text.size() > 1 && text.startsWith(QLatin1Char('0'))))
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && value >= 0 ? std::optional<qint64>(value) : std::nullopt;
}

bool isNumeric(const QString &identifier)
{
    return !identifier.isEmpty() && std::all_of(identifier.begin(), identifier.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

int sign(qint64 value)
{
    // Callers return int; narrowing a qint64 difference directly could lose its high bits, turning
    // 4294967296 into 0.
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

std::optional<SemanticVersion> SemanticVersion::parse(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d+)\\.(\\d+)\\.(\\d+)(?:-([0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*))?"
                       "(?:\\+[0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*)?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const auto major = numericPart(match.captured(1));
    const auto minor = numericPart(match.captured(2));
    const auto patch = numericPart(match.captured(3));
    if (!major || !minor || !patch)
        return std::nullopt;
    SemanticVersion version {*major, *minor, *patch, {}};
    if (match.hasCaptured(4)) {
        version.preRelease = match.captured(4).split(QLatin1Char('.'));
        for (const QString &identifier : std::as_const(version.preRelease)) {
            // This also refuses a numeric identifier that overflows qint64, which keeps the
            // conversions in compare() valid.
            if (isNumeric(identifier) && !numericPart(identifier))
                return std::nullopt; // leading zeros are not allowed in numeric identifiers
        }
    }
    return version;
}

int SemanticVersion::compare(const SemanticVersion &other) const
{
    if (major != other.major)
        return sign(major - other.major);
    if (minor != other.minor)
        return sign(minor - other.minor);
    if (patch != other.patch)
        return sign(patch - other.patch);
    // A pre-release comes before the release itself.
    if (preRelease.isEmpty() || other.preRelease.isEmpty())
        return preRelease.isEmpty() - other.preRelease.isEmpty();
    // Identifiers are compared pairwise up to the shorter list. For "beta.2" against "beta.10" the
    // first pair is equal and the second compares 2 with 10 as numbers, giving -1; as text, "10"
    // would sort before "2".
    for (qsizetype i = 0; i < std::min(preRelease.size(), other.preRelease.size()); ++i) {
        const QString &a = preRelease[i];
        const QString &b = other.preRelease[i];
        const bool aNumeric = isNumeric(a);
        const bool bNumeric = isNumeric(b);
        if (aNumeric && bNumeric) {
            if (a.toLongLong() != b.toLongLong())
                return sign(a.toLongLong() - b.toLongLong());
            continue;
        }
        if (aNumeric != bNumeric)
            return aNumeric ? -1 : 1; // numeric identifiers sort first
        if (const int c = a.compare(b); c != 0)
            return c < 0 ? -1 : 1;
    }
    // With all shared identifiers equal, the longer list is newer: "beta" against "beta.2" gives
    // sign(1 - 2), which is -1.
    return sign(preRelease.size() - other.preRelease.size());
}

QString SemanticVersion::toString() const
{
    QString text = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
    if (!preRelease.isEmpty())
        text += QLatin1Char('-') + preRelease.join(QLatin1Char('.'));
    return text;
}
