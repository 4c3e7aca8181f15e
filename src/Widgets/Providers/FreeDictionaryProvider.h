#pragma once

#include "Widgets/Payloads/WidgetEndpoints.h"
#include "Widgets/WidgetProvider.h"

#include <optional>

// The definition card: the first entry of an English word in the free dictionary service (its
// first meaning and first definition), with a link to a web search for the word's definition.
// Cyrillic words are never sent.
class FreeDictionaryProvider : public DefineProvider
{
public:
    static constexpr double LifetimeSeconds = 604'800;
    static constexpr int MinimumWordLength = 2;

    explicit FreeDictionaryProvider(WidgetEndpoints endpoints);

    QCoro::Task<WidgetResult<DefinePayload>> fetch(QString word, CancelToken cancel) override;

    // The word is trimmed; it is one path segment ("ice%20cream", "/" as %2F).
    static std::optional<QUrl> entryURL(const WidgetEndpoints &endpoints, const QString &word);
    // "define+" and the word, form-encoded.
    static std::optional<QUrl> searchURL(const WidgetEndpoints &endpoints, const QString &word);

    // The card from an entries body; CannotParseResponse without a first meaning with a part of
    // speech and a first definition that is not empty.
    static WidgetResult<DefinePayload> parseEntries(const QByteArray &body, const QString &word,
                                                    const std::optional<QUrl> &searchPage);

private:
    WidgetEndpoints m_endpoints;
};
