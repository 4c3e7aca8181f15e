/*
 * Runs two expressions over the whole text, labelled links first and bare addresses second, with
 * one set of taken addresses shared by both passes. Bare matches go through bareLink(), so repeats
 * are judged on the trimmed address. MarkdownLinkCollector scans for the same two patterns by hand
 * and calls bareLink() itself, so a change to either expression here has to be made there too.
 */
#include "MarkdownLinkHarvest.h"

#include "Platform/Text/UnicodeText.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace MarkdownLinkHarvest {

namespace {

const QRegularExpression &markdownLink()
{
    static const QRegularExpression pattern
        = UnicodeText::regex(QStringLiteral(R"(\[([^\]]+)\]\((https?://[^)\s]+)\))"));
    return pattern;
}

// A bare address; one that directly follows "](" is the target of a markdown link.
const QRegularExpression &bareUrl()
{
    static const QRegularExpression pattern
        = UnicodeText::regex(QStringLiteral(R"((?<!\]\()(https?://[^\s)<>"]+))"));
    return pattern;
}

// Takes one character per turn, so an ending such as ".,;" goes completely, while "!" or "?"
// stays.
QString withoutTrailingPunctuation(QString url)
{
    while (!url.isEmpty()
           && (url.endsWith(QLatin1Char('.')) || url.endsWith(QLatin1Char(','))
               || url.endsWith(QLatin1Char(';'))))
        url.chop(1);
    return url;
}

} // namespace

QList<SourceLink> links(const QString &markdown)
{
    QList<SourceLink> result;
    QSet<QString> taken;

    for (auto it = markdownLink().globalMatch(markdown); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString url = match.captured(2);
        if (taken.contains(url))
            continue;
        taken.insert(url);
        result.append(SourceLink {match.captured(1), url});
    }

    for (auto it = bareUrl().globalMatch(markdown); it.hasNext();) {
        std::optional<SourceLink> link = bareLink(it.next().captured(1));
        if (!link || taken.contains(link->url))
            continue;
        taken.insert(link->url);
        result.append(std::move(*link));
    }
    return result;
}

std::optional<SourceLink> first(const QString &markdown)
{
    if (const QRegularExpressionMatch match = markdownLink().match(markdown); match.hasMatch())
        return SourceLink {match.captured(1), match.captured(2)};
    // Reached when there is no labelled link at all: links() lists those first even if a bare
    // address stands earlier in the text.
    for (auto it = bareUrl().globalMatch(markdown); it.hasNext();) {
        if (std::optional<SourceLink> link = bareLink(it.next().captured(1)))
            return link;
    }
    return std::nullopt;
}

std::optional<SourceLink> bareLink(QString address)
{
    const QString url = withoutTrailingPunctuation(std::move(address));
    if (url.isEmpty())
        return std::nullopt;
    const QUrl parsed(url);
    const QString host = parsed.isValid() ? parsed.host() : QString();
    // An address that does not parse, or that has no host, becomes its own label.
    return SourceLink {host.isEmpty() ? url : host, url};
}

bool linksWebPage(QStringView markdown)
{
    return markdown.contains(u"](https://") || markdown.contains(u"](http://");
}

} // namespace MarkdownLinkHarvest
