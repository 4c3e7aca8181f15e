#include "LLM/MarkdownLinkHarvest.h"
#include "LLM/MarkdownPlainText.h"

#include <QTest>

Q_DECLARE_METATYPE(QList<SourceLink>)

class TestMarkdownLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void harvest_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QList<SourceLink>>("links");
        auto link = [](const char *title, const char *url) {
            return SourceLink{QString::fromUtf8(title), QString::fromUtf8(url)};
        };
        QTest::newRow("empty") << QString() << QList<SourceLink>{};
        QTest::newRow("markdown link, then the same address bare with a full stop")
            << QStringLiteral("See [Yr forecast](https://yr.no/oslo) or https://yr.no/oslo.")
            << QList<SourceLink>{link("Yr forecast", "https://yr.no/oslo")};
        QTest::newRow("bare address loses trailing . , ;")
            << QStringLiteral("Read https://example.org/a.,; and https://Example.ORG/b?")
            << QList<SourceLink>{link("example.org", "https://example.org/a"),
                                 link("example.org", "https://Example.ORG/b?")};
        QTest::newRow("markdown links come first, first label wins")
            << QStringLiteral("http://bare.io then [ A ](https://a.io) [B](https://a.io) [C](https://c.io)")
            << QList<SourceLink>{link(" A ", "https://a.io"), link("C", "https://c.io"),
                                 link("bare.io", "http://bare.io")};
        QTest::newRow("bare address ends at ) < > quote or blank; keeps brackets")
            << QStringLiteral("(https://x.io/[1](2)) <https://y.io/p> \"https://z.io/q\"")
            << QList<SourceLink>{link("x.io", "https://x.io/[1](2"), link("y.io", "https://y.io/p"),
                                 link("z.io", "https://z.io/q")};
        QTest::newRow("mail link is not harvested, capitals in the scheme are not either")
            << QStringLiteral("[mail](mailto:a@b.c) HTTPS://caps.io")
            << QList<SourceLink>{};
        QTest::newRow("Cyrillic label")
            << QStringLiteral("[Новости](https://ria.ru/x)") << QList<SourceLink>{link("Новости", "https://ria.ru/x")};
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

    void preview_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("preview");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("emphasis and code") << QStringLiteral("**Bold** and __strong__, *it* `code` snake_case")
                                           << QStringLiteral("Bold and strong, it code snakecase");
        QTest::newRow("links become labels") << QStringLiteral("[Mail me](mailto:x@y.z) [](https://e.io)")
                                             << QStringLiteral("Mail me [](https://e.io)");
        QTest::newRow("lines and headings") << QStringLiteral("# Title\n\n- one\n  - two\u2003three ")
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
