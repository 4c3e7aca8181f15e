#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// The island's rule for links that come from an answer (its text, its sources, its preview): only
// web links count, and a link is a web link when its scheme is written exactly "http" or "https".
namespace AnswerLinks {

// Whether the text's scheme (what precedes the first ":") is exactly "http" or "https".
bool hasWebScheme(const QString &url);
// The URL of a web link that parses; nothing for any other text.
std::optional<QUrl> webUrl(const QString &url);
// The chip label of a web URL: its host without "www.", or the text itself when it has no host.
QString chipLabel(const QString &url);

} // namespace AnswerLinks
