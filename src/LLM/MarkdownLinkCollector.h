#pragma once

#include "LLM/ChatTypes.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

// MarkdownLinkHarvest::links() for a text that grows, read as it grows: each advance() reads only
// what arrived since the last one (and the end of a link still open then), so that the links of a
// long streamed answer are known once it ends without reading all of it again.
//
//     MarkdownLinkCollector links;
//     links.advance(answer);            // as often as the answer grows
//     … answer += more …
//     links.links(answer)               // == MarkdownLinkHarvest::links(answer)
//
// The text given must each time begin with the text given before; a text replaced by another
// starts a new collector.
class MarkdownLinkCollector
{
public:
    void advance(QStringView text);
    // The links of the whole text as it is now; the collector can go on reading afterwards.
    QList<SourceLink> links(const QString &text) const;

private:
    enum class Step { Match, Fail, Wait };
    // What is known about the link that begins at `start` while its end has not arrived.
    struct Open
    {
        qsizetype start = -1;
        qsizetype close = -1; // its label's "]", once found
        qsizetype scannedTo = 0; // how far the label or the address has been read
    };

    void read(QStringView text, bool textEnded);
    void readLinks(QStringView text, bool textEnded);
    void readBareAddresses(QStringView text, bool textEnded);
    Step link(QStringView text, bool textEnded, qsizetype start, qsizetype &next);
    Step bareAddress(QStringView text, bool textEnded, qsizetype start, qsizetype &next);

    // "[label](http…)" links read so far and where the next one is looked for
    QList<SourceLink> m_links;
    QSet<QString> m_linkUrls;
    qsizetype m_linkFrom = 0;
    Open m_openLink;
    // bare addresses, each once, as they will be listed
    QList<SourceLink> m_bare;
    QSet<QString> m_bareUrls;
    qsizetype m_bareFrom = 0;
    Open m_openBare;
    // whether the text read so far is valid UTF-16 (the expressions match nothing in one that
    // is not), and up to where
    bool m_valid = true;
    qsizetype m_checkedTo = 0;
};
