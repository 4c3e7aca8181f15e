#pragma once

#include "LLM/ChatTypes.h"

#include <QList>
#include <QString>
#include <optional>

// Collects the links an answer's markdown contains: first every "[label](http…)" link in text
// order, then every bare http(s) address, each address once (the first label wins). An answer
// that finishes without cited sources takes these as its sources; the link preview takes its
// page from the first.
namespace MarkdownLinkHarvest {

QList<SourceLink> links(const QString &markdown);
// links(markdown).value(0), read only as far as needed.
std::optional<SourceLink> first(const QString &markdown);
// Whether the markdown links a web page itself: "](http://…" or "](https://…".
bool linksWebPage(QStringView markdown);
// The link a bare address found in the text becomes: without a trailing . , or ;, labelled with
// its host; nothing when no address is left.
std::optional<SourceLink> bareLink(QString address);

} // namespace MarkdownLinkHarvest
