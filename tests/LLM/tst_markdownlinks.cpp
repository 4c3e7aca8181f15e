/*
 * Checks how web links are read out of Markdown, by harvesting a finished text in one go and by a
 * collector that follows a text while it streams in, and how Markdown is flattened to a plain
 * preview. The harvest is pinned first to link lists written out by hand. Its result then serves
 * as the yardstick for the collector, which must give the same list however the text is cut. A
 * collector is handed growing prefixes of one text through advance, then asked for its links with
 * the text so far.
 */
#include "LLM/MarkdownLinkCollector.h"
#include "LLM/MarkdownLinkHarvest.h"
#include "LLM/MarkdownPlainText.h"

#include <QRandomGenerator>
#include <QTest>

// QTest keeps table cells by meta type, so the list of links needs one to be a column and to be
// fetched again.
Q_DECLARE_METATYPE(QList<SourceLink>)

// so that a differing link shows in a failure
char *toString(const SourceLink &link)
{
    // QCOMPARE finds this overload through the argument's type and releases the returned buffer
    // itself, so it has to come from QTest::toString and not point into a temporary string.
    return QTest::toString(QStringLiteral("[%1](%2)").arg(link.title, link.url));
}

class TestMarkdownLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void harvest_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QList<SourceLink>>("links");
        auto link = [](const char *title, const char *url) {
            return SourceLink {QString::fromUtf8(title), QString::fromUtf8(url)};
        };
        QTest::newRow("empty") << QString() << QList<SourceLink> {};
        QTest::newRow("markdown link, then the same address bare with a full stop")
            << QStringLiteral("See [Yr forecast](https://yr.no/oslo) or https://yr.no/oslo.")
            << QList<SourceLink> {link("Yr forecast", "https://yr.no/oslo")};
        // A bare address gets its host in lower case as title, while the address keeps its
        // capitals. The run ".,;" is stripped whole, but a closing "?" stays because it may be
        // part of the address.
        QTest::newRow("bare address loses trailing . , ;")
            << QStringLiteral("Read https://example.org/a.,; and https://Example.ORG/b?")
            << QList<SourceLink> {link("example.org", "https://example.org/a"),
                                  link("example.org", "https://Example.ORG/b?")};
        // Two orders meet here: bare.io stands first in the text yet comes last, since bare
        // addresses follow all Markdown links. The address a.io occurs twice and keeps its first
        // label, blanks included, so B is dropped.
        QTest::newRow("markdown links come first, first label wins")
            << QStringLiteral(
                   "http://bare.io then [ A ](https://a.io) [B](https://a.io) [C](https://c.io)")
            << QList<SourceLink> {link(" A ", "https://a.io"), link("C", "https://c.io"),
                                  link("bare.io", "http://bare.io")};
        // The first address stops at the first ")", which leaves "[1](2" at its end: an opening
        // parenthesis and square brackets do not end an address.
        QTest::newRow("bare address ends at ) < > quote or blank; keeps brackets")
            << QStringLiteral("(https://x.io/[1](2)) <https://y.io/p> \"https://z.io/q\"")
            << QList<SourceLink> {link("x.io", "https://x.io/[1](2"),
                                  link("y.io", "https://y.io/p"), link("z.io", "https://z.io/q")};
        QTest::newRow("mail link is not harvested, capitals in the scheme are not either")
            << QStringLiteral("[mail](mailto:a@b.c) HTTPS://caps.io") << QList<SourceLink> {};
        QTest::newRow("Cyrillic label") << QStringLiteral("[Новости](https://ria.ru/x)")
                                        << QList<SourceLink> {link("Новости", "https://ria.ru/x")};
    }

    void harvest()
    {
        QFETCH(QString, markdown);
        QFETCH(QList<SourceLink>, links);
        QCOMPARE(MarkdownLinkHarvest::links(markdown), links);
        // the link preview's page: the same first link, read only so far
        QVERIFY(MarkdownLinkHarvest::first(markdown)
                == (links.isEmpty() ? std::nullopt : std::optional(links.first())));
    }

    // Links collected while a text streams in, in pieces of any size, are the links of the whole.
    void collectedAsTheTextGrows_data()
    {
        // Rows give the input alone; the expected list is the harvest of the whole text.
        QTest::addColumn<QString>("markdown");
        QTest::newRow("links and bare addresses")
            << QStringLiteral("http://bare.io then [ A ](https://a.io) [B](https://a.io), "
                              "https://a.io; [C](https://c.io) https://d.io/x.,;");
        QTest::newRow("a bracket inside a label") << QStringLiteral("[a [b](http://x.io) [c]d");
        QTest::newRow("a label across lines") << QStringLiteral("[two\n\nlines](https://m.io)");
        QTest::newRow("a blank in the address, then a link")
            << QStringLiteral("[a](http://x.io y) [b](https://y.io)");
        QTest::newRow("empty label, empty address, wrong scheme")
            << QStringLiteral("[](http://e.io) [x](https://) [y](httpss://z.io) [z](http:/w)");
        QTest::newRow("link target is no bare address")
            << QStringLiteral("see http://a.io](http://b.io) and ](https://c.io)");
        QTest::newRow("spaces of every kind end an address")
            << QStringLiteral("https://a.io/\u180Eb http://c.io\u0085d https://e.io\u3000f");
        QTest::newRow("a bracket left open, then addresses")
            << QStringLiteral("[never closed and then http://bare.io and [a](https://a.io)");
        QTest::newRow("an unfinished link at the end") << QStringLiteral("[a](https://x.io/long");
        // While the text grows, the final dot could still turn out to be the middle of a longer
        // address, so it can be dropped only once the end is known.
        QTest::newRow("an address at the very end") << QStringLiteral("text https://end.io/x.");
        QTest::newRow("a scheme cut short at the end") << QStringLiteral("text https:/");
        QTest::newRow("characters beyond the BMP") << QStringLiteral(
            "\U0001F600 [\U0001F600](http://x.io/\U0001F600) https://y.io/\U0001F600");
        // The surrogate is added as a QChar because a string literal cannot name one with an
        // escape.
        QTest::newRow("a lone surrogate matches nothing")
            << (QStringLiteral("[a](http://x.io) ") + QChar(0xD800)
                + QStringLiteral(" https://y.io"));
    }

    void collectedAsTheTextGrows()
    {
        QFETCH(QString, markdown);
        const QList<SourceLink> whole = MarkdownLinkHarvest::links(markdown);
        for (const qsizetype piece : {1, 2, 3, 5, 8, 1000}) {
            MarkdownLinkCollector collector;
            // Each call gets the whole prefix, not just the new piece. The loop stops short of the
            // full length, so links() must read the rest itself; with pieces of 1000, longer than
            // these texts, it reads everything. Pieces of 1 also cut between the two UTF-16 units
            // of an emoji.
            for (qsizetype at = piece; at < markdown.size(); at += piece)
                collector.advance(QStringView(markdown).first(at));
            QCOMPARE(collector.links(markdown), whole);
        }
        // it reads on after being asked
        MarkdownLinkCollector collector;
        const QString half = markdown.first(markdown.size() / 2);
        collector.advance(half);
        QCOMPARE(collector.links(half), MarkdownLinkHarvest::links(half));
        collector.advance(markdown);
        QCOMPARE(collector.links(markdown), whole);
    }

    // Texts made of the pieces that matter to the two readings, in pieces of random sizes.
    void collectedAsTheTextGrowsForMixedTexts()
    {
        const QStringList parts {
            u"["_qs,     u"]"_qs,   u"("_qs,         u")"_qs,         u"http"_qs,
            u"https"_qs, u"://"_qs, u"s"_qs,         u"a.io"_qs,      u"é"_qs,
            u" "_qs,     u"\n"_qs,  u"."_qs,         u","_qs,         u";"_qs,
            u"<"_qs,     u">"_qs,   u"\""_qs,        u"\u180E"_qs,    u"\U0001F600"_qs,
            u"](h"_qs,   u"[a]"_qs, u"](http://"_qs, u"(https://"_qs, u"http://a.io"_qs};
        // A fixed seed makes every run produce the same texts, so a failure can be repeated. The
        // upper bounds are exclusive: 1 to 39 parts for a text, 1 to 5 UTF-16 units for a piece.
        QRandomGenerator random(37);
        for (int round = 0; round < 3000; ++round) {
            QString markdown;
            const int count = random.bounded(1, 40);
            for (int i = 0; i < count; ++i)
                markdown += parts[random.bounded(int(parts.size()))];
            MarkdownLinkCollector collector;
            for (qsizetype at = 0; at < markdown.size();) {
                at = std::min(markdown.size(), at + random.bounded(1, 6));
                collector.advance(QStringView(markdown).first(at));
            }
            const QList<SourceLink> expected = MarkdownLinkHarvest::links(markdown);
            // Compared by hand so that the failure prints the generated text, which no row name
            // identifies.
            if (collector.links(markdown) != expected)
                QFAIL(qPrintable(QStringLiteral("differs for: ") + markdown));
        }
    }

    void preview_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("preview");
        QTest::newRow("empty") << QString() << QString();
        // Underscores go even inside a word, hence "snakecase".
        QTest::newRow("emphasis and code")
            << QStringLiteral("**Bold** and __strong__, *it* `code` snake_case")
            << QStringLiteral("Bold and strong, it code snakecase");
        // Unlike the harvest, the preview accepts a mail link and keeps its label. With an empty
        // label nothing would be left to show, so that link stays as written.
        QTest::newRow("links become labels")
            << QStringLiteral("[Mail me](mailto:x@y.z) [](https://e.io)")
            << QStringLiteral("Mail me [](https://e.io)");
        // Heading and list marks stay; a run of line breaks and blanks, the em space U+2003
        // included, becomes one space, and the end is trimmed.
        QTest::newRow("lines and headings")
            << QStringLiteral("# Title\n\n- one\n  - two\u2003three ")
            << QStringLiteral("# Title - one - two three");
    }

    void preview()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, preview);
        QCOMPARE(MarkdownPlainText::preview(markdown), preview);
    }
};

QTEST_GUILESS_MAIN(TestMarkdownLinks)
#include "tst_markdownlinks.moc"
