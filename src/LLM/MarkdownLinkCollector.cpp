#include "MarkdownLinkCollector.h"

#include "LLM/MarkdownLinkHarvest.h"

#include <algorithm>
#include <utility>

// The same reading as MarkdownLinkHarvest's two expressions, "\[([^\]]+)\]\((https?://[^)\s]+)\)"
// and "(?<!\]\()(https?://[^\s)<>"]+)", each matched over the whole text from the left, a match
// going on from the end of the one before. What a match at a place needs past the text's end
// (a label's "]", the rest of an address) makes the reading wait there for more text: a link
// that is still open is never passed over for a later one.

namespace {

// "\s" of the expressions (Unicode properties on): QChar's spaces and U+180E.
bool isSpace(QChar c)
{
    return c.isSpace() || c.unicode() == 0x180E;
}

enum class Literal { Matched, Differs, Ended };

// Whether `literal` stands at `at` (moved past it when it does).
Literal literalAt(QStringView text, qsizetype &at, QStringView literal)
{
    for (const QChar c : literal) {
        if (at >= text.size())
            return Literal::Ended;
        if (text[at] != c)
            return Literal::Differs;
        ++at;
    }
    return Literal::Matched;
}

// "http://" or "https://" from `at` (moved past it).
Literal schemeAt(QStringView text, qsizetype &at)
{
    if (const Literal http = literalAt(text, at, u"http"); http != Literal::Matched)
        return http;
    if (at < text.size() && text[at] == u's')
        ++at;
    return literalAt(text, at, u"://");
}

} // namespace

void MarkdownLinkCollector::advance(QStringView text)
{
    read(text, false);
}

QList<SourceLink> MarkdownLinkCollector::links(const QString &text) const
{
    MarkdownLinkCollector whole = *this;
    whole.read(text, true);
    if (!whole.m_valid)
        return MarkdownLinkHarvest::links(text);
    QList<SourceLink> result = std::move(whole.m_links);
    for (SourceLink &bare : whole.m_bare) {
        if (!whole.m_linkUrls.contains(bare.url))
            result.append(std::move(bare));
    }
    return result;
}

void MarkdownLinkCollector::read(QStringView text, bool textEnded)
{
    // a surrogate at the end may be the first half of a pair still arriving
    qsizetype checkTo = text.size();
    if (!textEnded && checkTo > m_checkedTo && text[checkTo - 1].isHighSurrogate())
        --checkTo;
    if (m_valid && checkTo > m_checkedTo)
        m_valid = text.sliced(m_checkedTo, checkTo - m_checkedTo).isValidUtf16();
    m_checkedTo = std::max(m_checkedTo, checkTo);
    if (!m_valid)
        return;
    readLinks(text, textEnded);
    readBareAddresses(text, textEnded);
}

void MarkdownLinkCollector::readLinks(QStringView text, bool textEnded)
{
    while (m_linkFrom < text.size()) {
        const qsizetype start = text.indexOf(u'[', m_linkFrom);
        if (start < 0) {
            m_linkFrom = text.size();
            return;
        }
        qsizetype next = 0;
        const Step step = link(text, textEnded, start, next);
        if (step == Step::Wait) {
            m_linkFrom = start;
            return;
        }
        m_openLink = Open();
        m_linkFrom = next;
    }
}

MarkdownLinkCollector::Step MarkdownLinkCollector::link(QStringView text, bool textEnded,
                                                        qsizetype start, qsizetype &next)
{
    if (m_openLink.start != start)
        m_openLink = Open {start, -1, start + 1};
    Open &open = m_openLink;
    // The label runs to the first "]" after the "[". Another "[" before that "]" has the same
    // "]" and what follows it: when this one is no link, neither is that one.
    if (open.close < 0) {
        open.close = text.indexOf(u']', open.scannedTo);
        if (open.close < 0) {
            open.scannedTo = text.size();
            if (!textEnded)
                return Step::Wait;
            next = text.size(); // no "]" after any later "[" either
            return Step::Fail;
        }
        open.scannedTo = open.close + 1;
    }
    const qsizetype close = open.close;
    next = close + 1;
    if (close == start + 1)
        return Step::Fail; // an empty label
    const qsizetype address = close + 2;
    qsizetype at = close + 1;
    Literal opening = literalAt(text, at, u"(");
    if (opening == Literal::Matched)
        opening = schemeAt(text, at);
    if (opening == Literal::Ended)
        return textEnded ? Step::Fail : Step::Wait;
    if (opening == Literal::Differs)
        return Step::Fail;
    // after the scheme, one or more characters up to a ")"; a blank ends it as no link
    const qsizetype afterScheme = at;
    at = std::max(at, open.scannedTo);
    while (at < text.size() && text[at] != u')' && !isSpace(text[at]))
        ++at;
    open.scannedTo = at;
    if (at == text.size())
        return textEnded ? Step::Fail : Step::Wait;
    if (at == afterScheme || text[at] != u')')
        return Step::Fail;
    const QString url = text.sliced(address, at - address).toString();
    if (!m_linkUrls.contains(url)) {
        m_linkUrls.insert(url);
        m_links.append(SourceLink {text.sliced(start + 1, close - start - 1).toString(), url});
    }
    next = at + 1;
    return Step::Match;
}

void MarkdownLinkCollector::readBareAddresses(QStringView text, bool textEnded)
{
    while (m_bareFrom < text.size()) {
        const qsizetype start = text.indexOf(u"http", m_bareFrom);
        if (start < 0) {
            // the text may end with the beginning of an "http"
            m_bareFrom = textEnded ? text.size() : std::max(m_bareFrom, text.size() - qsizetype(3));
            return;
        }
        qsizetype next = 0;
        const Step step = bareAddress(text, textEnded, start, next);
        if (step == Step::Wait) {
            m_bareFrom = start;
            return;
        }
        m_openBare = Open();
        m_bareFrom = next;
    }
}

MarkdownLinkCollector::Step MarkdownLinkCollector::bareAddress(QStringView text, bool textEnded,
                                                               qsizetype start, qsizetype &next)
{
    next = start + 1;
    // the target of a markdown link is not a bare address
    if (start >= 2 && text[start - 2] == u']' && text[start - 1] == u'(')
        return Step::Fail;
    qsizetype at = start;
    const Literal scheme = schemeAt(text, at);
    if (scheme == Literal::Ended)
        return textEnded ? Step::Fail : Step::Wait;
    if (scheme == Literal::Differs)
        return Step::Fail;
    const qsizetype afterScheme = at;
    if (m_openBare.start == start)
        at = std::max(at, m_openBare.scannedTo);
    auto ends
        = [](QChar c) { return isSpace(c) || c == u')' || c == u'<' || c == u'>' || c == u'"'; };
    while (at < text.size() && !ends(text[at]))
        ++at;
    if (at == text.size() && !textEnded) {
        m_openBare = Open {start, -1, at};
        return Step::Wait;
    }
    if (at == afterScheme)
        return Step::Fail;
    if (std::optional<SourceLink> link
        = MarkdownLinkHarvest::bareLink(text.sliced(start, at - start).toString())) {
        if (!m_bareUrls.contains(link->url)) {
            m_bareUrls.insert(link->url);
            m_bare.append(std::move(*link));
        }
    }
    next = at;
    return Step::Match;
}
