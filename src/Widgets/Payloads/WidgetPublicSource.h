#pragma once

#include "LLM/ChatTypes.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// Which links may be shown to the user or opened as the public source of an answer or a card.
// The API hosts of the services the program itself calls answer with machine data, not pages,
// so links to them are dropped; so is every link that is not http or https. Pure, callable from
// any thread.
namespace WidgetPublicSource {

// The URL unchanged when it is an http or https page on a host that is not blocked; otherwise
// (absent included) nothing.
std::optional<QUrl> allow(const std::optional<QUrl> &url);

// The links whose url parses as such a page, in their order; titles are not looked at.
QList<SourceLink> filterLinks(const QList<SourceLink> &links);

// The web search for "weather <city>" that the weather card offers as its source; nothing for a
// blank city. The search site comes from WidgetEndpoints::shared().
std::optional<QUrl> weatherSearch(const QString &city);

// The blocked hosts; a host is blocked when, lower-cased, it is one of them or ends with "."
// and one of them.
const QStringList &blockedHosts();

} // namespace WidgetPublicSource
