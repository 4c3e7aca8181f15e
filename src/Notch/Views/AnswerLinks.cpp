#include "AnswerLinks.h"

namespace AnswerLinks {

bool hasWebScheme(const QString &url)
{
    const qsizetype colon = url.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    const QStringView scheme = QStringView(url).left(colon);
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

std::optional<QUrl> webUrl(const QString &url)
{
    if (!hasWebScheme(url))
        return std::nullopt;
    const QUrl parsed(url);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QString chipLabel(const QString &url)
{
    const QString host = QUrl(url).host();
    // Without a scheme, "example.com/a" parses as a path, so it comes back whole.
    if (host.isEmpty())
        return url;
    return QString(host).remove(QStringLiteral("www."));
}

} // namespace AnswerLinks
