#pragma once

#include "LLM/ChatTypes.h"

#include <QList>
#include <QString>

// Collects the links an answer's markdown contains: first every "[label](http…)" link in text
// order, then every bare http(s) address, each address once (the first label wins). An answer
// that finishes without cited sources takes these as its sources; the link preview takes its
// page from the first.
namespace MarkdownLinkHarvest {

QList<SourceLink> links(const QString &markdown);

} // namespace MarkdownLinkHarvest
