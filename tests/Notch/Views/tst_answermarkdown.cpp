#include "Notch/Controller/AnswerHeight.h"
#include "Notch/Controller/AnswerMarkdownBlocks.h"
#include "Notch/Controller/AnswerMarkdownMetrics.h"
#include "Notch/Controller/AnswerMarkdownParser.h"
#include "Notch/Views/AnswerMarkdownText.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

using Links = QList<AnswerMarkdownParser::Link>;
Q_DECLARE_METATYPE(Links)

namespace {

// The blocks of `markdown` laid out one under the other, as one parse result.
AnswerMarkdownParser::Result joined(const AnswerMarkdownBlocks &blocks, QStringView markdown)
{
    AnswerMarkdownParser::Result whole;
    for (std::size_t k = 0; k < blocks.count(); ++k) {
        const AnswerMarkdownBlocks::Block block = blocks.block(k, markdown);
        if (k > 0)
            whole.text += QLatin1Char('\n');
        for (AnswerMarkdownParser::Link link : block.links) {
            link.start += int(whole.text.size());
            whole.links.append(link);
        }
        whole.text += block.text;
    }
    return whole;
}

// A long answer: its marks and links, a list and a fence, repeated past several blocks.
QString longAnswer(qsizetype length)
{
    const QString paragraph = QStringLiteral(
        "Stockholm is the **capital** of Sweden, spread over *fourteen islands*; the old "
        "town, `Gamla stan`, dates from the 13th century; see [the guide](https://visit.se/g) "
        "for walks.\n\n- Vasa: a *17th-century* warship\n- Skansen\r\n\n```\nfare = zones * 39\n"
        "```\n\n");
    QString text;
    while (text.size() < length)
        text += paragraph;
    return text;
}

// The centre of the character at `position` of the item's document, in item coordinates.
QPointF pointOf(const AnswerMarkdownText &item, int position)
{
    const QTextBlock block = item.document().findBlock(position);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    const QRectF blockRect = item.document().documentLayout()->blockBoundingRect(block);
    const double x = (line.cursorToX(position - block.position())
                      + line.cursorToX(position + 1 - block.position()))
        / 2;
    return {blockRect.left() + x, blockRect.top() + line.y() + line.height() / 2};
}

// Where two documents' paragraphs differ in their formatted runs (start, length, format), or
// nothing when they are the same.
QString formatDifference(const QTextDocument &a, const QTextDocument &b)
{
    int paragraph = 0;
    for (QTextBlock x = a.begin(), y = b.begin(); x.isValid() || y.isValid();
         x = x.next(), y = y.next(), ++paragraph) {
        if (!x.isValid() || !y.isValid())
            return QStringLiteral("the documents have different numbers of paragraphs");
        const QList<QTextLayout::FormatRange> xs = x.textFormats();
        const QList<QTextLayout::FormatRange> ys = y.textFormats();
        if (xs.size() != ys.size())
            return QStringLiteral("paragraph %1 has %2 runs, not %3")
                .arg(paragraph)
                .arg(xs.size())
                .arg(ys.size());
        for (qsizetype k = 0; k < xs.size(); ++k) {
            if (xs[k].start != ys[k].start || xs[k].length != ys[k].length
                || !(xs[k].format == ys[k].format))
                return QStringLiteral("paragraph %1 differs in run %2").arg(paragraph).arg(k);
        }
    }
    return {};
}

// An answer's text alone in a black 460 × 300 window, laid out at `width`; with `followEnd` the
// text's end stays at the window's foot as the text grows or shrinks, as the scroll view keeps it.
bool showAnswerText(QQuickWindow &window, AnswerMarkdownText &view, const QString &markdown,
                    double width, bool followEnd = false)
{
    window.setColor(Qt::black);
    window.resize(460, 300);
    view.setParentItem(window.contentItem());
    view.setLayoutWidth(width);
    view.setText(markdown);
    if (followEnd)
        QObject::connect(&view, &AnswerMarkdownText::layoutChanged, &view,
                         [w = &window, v = &view] { v->setY(w->height() - v->height()); });
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

} // namespace

class TestAnswerMarkdown : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesInlineMarkdown_data();
    void parsesInlineMarkdown();
    void stylesEveryCharacterAlikeButLinks();
    void viewHeightEqualsEstimate_data();
    void viewHeightEqualsEstimate();
    void emptyAndNarrowAnswers();
    void relaysOutOnlyForRealChanges();
    void onlyWebLinksAreOpened_data();
    void onlyWebLinksAreOpened();
    void clickingLinkAndSelectingText();
    void streamedBlocksReadAsTheWhole_data();
    void streamedBlocksReadAsTheWhole();
    void streamedPiecesDrawAsTheWhole_data();
    void streamedPiecesDrawAsTheWhole();
    void newTextEditsOnlyTheEnd_data();
    void newTextEditsOnlyTheEnd();
    void longAnswerDrawsAsOneDocument();
    void heightUpToLimitMeasuresOnlyWhatItNeeds();
    void streamedDeltasRepaintAsOneText();
    void newWidthLaysOutWhatShowsFirst();
    void tilesAroundWhatShowsComeAFewPerFrame();
    void newWidthPaintsTilesAroundAFewPerFrame_data();
    void newWidthPaintsTilesAroundAFewPerFrame();
    void laterStepsOfNewWidthKeepWhatShows_data();
    void laterStepsOfNewWidthKeepWhatShows();
    void farBlocksLetGoOfTheirDocuments();
};

void TestAnswerMarkdown::parsesInlineMarkdown_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Links>("links");

    QTest::newRow("plain") << "Hello world"
                           << "Hello world" << Links {};
    QTest::newRow("emphasis, strong, code") << "**bold** and *it* and __b__ and _i_ and `code`"
                                            << "bold and it and b and i and code" << Links {};
    QTest::newRow("block marks and white space stay")
        << "# Title\n- item one\n  - nested\n> quote\n```\nfence\n```"
        << "# Title\n- item one\n  - nested\n> quote\n```\nfence\n```" << Links {};
    QTest::newRow("fenced code stays verbatim")
        << "Run:\n  ```py\n__init__(*args)\n```\nthen **go**\n~~~\nx\n"
        << "Run:\n  ```py\n__init__(*args)\n```\nthen go\n~~~\nx\n"
        << Links {};
    QTest::newRow("inline triple backquotes are a code span") << "a ```b``` c"
                                                              << "a b c" << Links {};
    QTest::newRow("spaces and blank lines stay") << "a   b\n\n\nc  \n"
                                                 << "a   b\n\n\nc  \n"
                                                 << Links {};
    QTest::newRow("intraword underscores and lone stars")
        << "snake_case_name and 2 * 3 * 4"
        << "snake_case_name and 2 * 3 * 4" << Links {};
    QTest::newRow("unmatched delimiters") << "**open and *half"
                                          << "**open and *half" << Links {};
    QTest::newRow("strikethrough") << "~~gone~~ and ~~~three~~~"
                                   << "gone and ~~~three~~~" << Links {};
    QTest::newRow("code span keeps its content") << "`**x** [a](http://a)`"
                                                 << "**x** [a](http://a)" << Links {};
    QTest::newRow("unclosed code span") << "``a`"
                                        << "``a`" << Links {};
    QTest::newRow("escapes") << "\\*not em\\* and \\[x\\]"
                             << "*not em* and [x]" << Links {};
    QTest::newRow("html is text") << "<b>x</b> & <i>"
                                  << "<b>x</b> & <i>" << Links {};
    QTest::newRow("entities") << "AT&amp;T &#169; &bogus;"
                              << "AT&T \u00a9 &bogus;" << Links {};
    QTest::newRow("line endings") << "a\r\nb\rc"
                                  << "a\nb\nc" << Links {};

    QTest::newRow("link") << "See [the docs](https://example.com/a_b) now."
                          << "See the docs now." << Links {{4, 8, "https://example.com/a_b"}};
    QTest::newRow("emphasis inside a link") << "[**Bold** link](http://x.org)"
                                            << "Bold link" << Links {{0, 9, "http://x.org"}};
    QTest::newRow("parentheses in the target")
        << "[w](https://en.wikipedia.org/wiki/Foo_(bar)) x"
        << "w x" << Links {{0, 1, "https://en.wikipedia.org/wiki/Foo_(bar)"}};
    QTest::newRow("title and angle target") << "[a](<https://a.com/x y> \"Title\")"
                                            << "a" << Links {{0, 1, "https://a.com/x y"}};
    QTest::newRow("brackets without a target") << "[not a link] (x) and [open"
                                               << "[not a link] (x) and [open" << Links {};
    QTest::newRow("links never hold links") << "[a [b](http://b) c](http://a)"
                                            << "[a b c](http://a)" << Links {{3, 1, "http://b"}};
    QTest::newRow("image shows its text") << "![alt text](https://i.example/a.png)"
                                          << "alt text" << Links {};
    QTest::newRow("autolinks") << "<https://a.com/x> or <me@b.org>"
                               << "https://a.com/x or me@b.org"
                               << Links {{0, 15, "https://a.com/x"}, {19, 8, "mailto:me@b.org"}};
    QTest::newRow("other schemes are links too")
        << "[mail](mailto:a@b.c) [f](ftp://f.org)"
        << "mail f" << Links {{0, 4, "mailto:a@b.c"}, {5, 1, "ftp://f.org"}};
    QTest::newRow("empty link text") << "x[](https://a.com)y"
                                     << "xy" << Links {};
}

void TestAnswerMarkdown::parsesInlineMarkdown()
{
    QFETCH(QString, markdown);
    QFETCH(QString, text);
    QFETCH(Links, links);
    const AnswerMarkdownParser::Result result = AnswerMarkdownParser::parse(markdown);
    QCOMPARE(result.text, text);
    QCOMPARE(result.links, links);
}

void TestAnswerMarkdown::stylesEveryCharacterAlikeButLinks()
{
    QTextDocument document;
    AnswerMarkdownMetrics::fill(document, QStringLiteral("# **Big** `code` [here](https://a.com)"),
                                {});
    QCOMPARE(document.toPlainText(), QStringLiteral("# Big code here"));

    const auto formatAt = [&](int position) {
        QTextCursor cursor(&document);
        cursor.setPosition(position + 1); // the format of the character before the cursor
        return cursor.charFormat();
    };
    const QTextCharFormat hash = formatAt(0);
    for (int position : {2, 6}) { // inside "Big" and "code"
        const QTextCharFormat format = formatAt(position);
        QCOMPARE(format.font().pixelSize(), 14);
        QCOMPARE(format.font().weight(), hash.font().weight());
        QCOMPARE(format.font().family(), hash.font().family());
        QCOMPARE(format.foreground().color(), QColor(Qt::white));
        QVERIFY(!format.isAnchor());
    }
    const QTextCharFormat link = formatAt(12);
    QVERIFY(link.isAnchor());
    QCOMPARE(link.anchorHref(), QStringLiteral("https://a.com"));
    QCOMPARE(link.foreground().color(), AnswerMarkdownMetrics::linkColour());
    QVERIFY(link.fontUnderline());
    QCOMPARE(link.font().pixelSize(), 14);
}

void TestAnswerMarkdown::viewHeightEqualsEstimate_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<double>("width");
    const QString paragraph = QStringLiteral(
        "Stockholm is the **capital** of Sweden and its largest city, spread over fourteen "
        "islands where Lake Mälaren meets the Baltic Sea. See [the city's site](https://x.se). ");
    QTest::newRow("one line") << "Short answer." << 454.0;
    QTest::newRow("wrapped paragraph") << paragraph.repeated(3) << 454.0;
    QTest::newRow("narrow column") << paragraph << 120.0;
    QTest::newRow("lines and blank lines") << "# Head\n\n- one\n- two\n\n\nend" << 300.0;
    QTest::newRow("a word wider than the column") << QString(200, QLatin1Char('x')) << 100.0;
}

void TestAnswerMarkdown::viewHeightEqualsEstimate()
{
    QFETCH(QString, markdown);
    QFETCH(double, width);
    AnswerMarkdownText view;
    view.setLayoutWidth(width);
    view.setText(markdown);
    const double estimate = AnswerHeight::markdown(markdown, width, 14, 2);
    QVERIFY(estimate > 0);
    QCOMPARE(view.textHeight(), estimate);
    QCOMPARE(view.implicitHeight(), std::max(estimate, 20.0));
    QCOMPARE(view.implicitWidth(), width);
    // every line fits the column
    QVERIFY(view.document().documentLayout()->documentSize().width() <= width + 0.5);
}

void TestAnswerMarkdown::emptyAndNarrowAnswers()
{
    AnswerMarkdownText view;
    view.setLayoutWidth(300);
    QCOMPARE(view.implicitHeight(), 20.0);
    QCOMPARE(view.implicitWidth(), 300.0);
    QCOMPARE(AnswerHeight::markdown(QString(), 300, 14, 2), 0.0);

    view.setText(QStringLiteral("Some words that wrap"));
    view.setLayoutWidth(50); // laid out at the minimum width
    QCOMPARE(view.implicitWidth(), 80.0);
    QCOMPARE(view.textHeight(), AnswerHeight::markdown(view.text(), 80, 14, 2));

    QCOMPARE(AnswerHeight::markdown(QStringLiteral("x"), 1, 14, 2), 0.0);
    QVERIFY(AnswerHeight::markdown(QStringLiteral("x"), 1.5, 14, 2) > 0);
}

void TestAnswerMarkdown::relaysOutOnlyForRealChanges()
{
    AnswerMarkdownText view;
    view.setText(QStringLiteral("Hello **there**"));
    view.setLayoutWidth(300);
    const int count = view.layoutCount();

    view.setLayoutWidth(300.4);
    QCOMPARE(view.layoutCount(), count);
    view.setLayoutWidth(300.6);
    QCOMPARE(view.layoutCount(), count + 1);
    view.setText(QStringLiteral("Hello **there**"));
    QCOMPARE(view.layoutCount(), count + 1);
    view.setText(QStringLiteral("Hello **there**!"));
    QCOMPARE(view.layoutCount(), count + 2);
}

void TestAnswerMarkdown::onlyWebLinksAreOpened_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://example.com/a?b=c" << true;
    QTest::newRow("http") << "http://example.com" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://example.com" << false;
    QTest::newRow("mail") << "mailto:a@b.c" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("no scheme") << "example.com" << false;
}

void TestAnswerMarkdown::onlyWebLinksAreOpened()
{
    QFETCH(QString, href);
    QFETCH(bool, opened);
    AnswerMarkdownText view;
    QSignalSpy spy(&view, &AnswerMarkdownText::linkActivated);
    QVERIFY(view.activateLink(href)); // every link click is consumed
    QCOMPARE(spy.count(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(spy.first().first().toUrl(), QUrl(href));
}

void TestAnswerMarkdown::clickingLinkAndSelectingText()
{
    QQuickWindow window;
    window.resize(400, 200);
    AnswerMarkdownText view(window.contentItem());
    view.setLayoutWidth(380);
    view.setText(QStringLiteral("Read [the guide](https://guide.example) or `copy` this."));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QSignalSpy opened(&view, &AnswerMarkdownText::linkActivated);
    const QPointF link = pointOf(view, 7); // inside "the guide"
    QCOMPARE(view.linkAt(link), QStringLiteral("https://guide.example"));
    QTest::mouseClick(&window, Qt::LeftButton, {}, link.toPoint());
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.first().first().toUrl(), QUrl(QStringLiteral("https://guide.example")));

    // a drag over plain text selects it, and the copy key puts it on the clipboard as text
    const QString plain = view.document().toPlainText();
    const int from = int(plain.indexOf(QStringLiteral("copy")));
    QTest::mousePress(&window, Qt::LeftButton, {}, pointOf(view, from).toPoint() - QPoint(3, 0));
    QTest::mouseMove(&window, pointOf(view, from + 3).toPoint() + QPoint(3, 0));
    QTest::mouseRelease(&window, Qt::LeftButton, {},
                        pointOf(view, from + 3).toPoint() + QPoint(3, 0));
    QCOMPARE(view.selectedText(), QStringLiteral("copy"));
    QCOMPARE(opened.count(), 1);
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copy"));

    // a streamed delta keeps the selection
    view.setText(view.text() + QStringLiteral(" More."));
    QCOMPARE(view.selectedText(), QStringLiteral("copy"));
}

void TestAnswerMarkdown::streamedBlocksReadAsTheWhole_data()
{
    QTest::addColumn<QString>("markdown");
    const QString filler = longAnswer(2500);
    QTest::newRow("long answer") << longAnswer(7000);
    // marks whose meaning is decided far below where they open: nothing may be cut in between
    QTest::newRow("emphasis across blank lines") << "*a\n\n" + filler + "b*\nend";
    QTest::newRow("intraword star left open") << "x*y\n" + filler + "z* tail\n" + filler;
    QTest::newRow("code span closed far below") << "a `b\n" + filler + "` c\n" + filler;
    QTest::newRow("code span never closed") << "a ``b\n" + filler;
    QTest::newRow("link target on the next line") << filler + "[a](\nhttps://a.com) b\n" + filler;
    QTest::newRow("link title over lines") << filler + "[a](https://a.com \"t\n\nu\") b\n" + filler;
    QTest::newRow("link text over lines") << filler + "[a\n\nb](https://a.com)\n" + filler;
    QTest::newRow("fence closed far below") << "```\n" + filler + "```\n" + filler;
    QTest::newRow("fence whose closing line grows") << filler + "```\nx\n```y\n**b**\n";
    QTest::newRow("carriage returns")
        << QString(filler).replace(QLatin1Char('\n'), "\r\n") + "\r\rend\r";
}

// Streamed a few characters at a time, the blocks read at every step exactly as the whole text
// reads at once, and blocks that were complete are never read again. They are read from the text
// handed in, which grows as the caller's answer does: the text so far, or a longer one.
void TestAnswerMarkdown::streamedBlocksReadAsTheWhole()
{
    QFETCH(QString, markdown);
    AnswerMarkdownBlocks blocks;
    std::vector<QString> complete; // the texts of the blocks once they were complete
    for (qsizetype end = 1; end <= markdown.size(); end += end % 7 + 1) {
        const QString text = markdown.left(end);
        const int first = blocks.update(text);
        QCOMPARE(blocks.length(), text.size());

        QVERIFY(first >= int(complete.size()) || first == 0);
        QCOMPARE(first, std::min(first, int(complete.size())));
        for (int k = 0; k < first; ++k)
            QCOMPARE(blocks.block(std::size_t(k), text).text, complete[std::size_t(k)]);
        complete.clear();
        for (std::size_t k = 0; k + 1 < blocks.count(); ++k)
            complete.push_back(blocks.block(k, text).text);
        const AnswerMarkdownParser::Result whole = AnswerMarkdownParser::parse(text);
        // the answer has grown on since: the blocks read only their own part of it
        if (joined(blocks, text) != whole || joined(blocks, markdown) != whole)
            QFAIL(qPrintable(QStringLiteral("differs after %1 characters").arg(end)));
    }
    blocks.update(markdown);
    QCOMPARE(joined(blocks, markdown), AnswerMarkdownParser::parse(markdown));
    // a text that does not continue the last is read from the start once they were cleared
    const QString other = QStringLiteral("Other");
    blocks.clear();
    QCOMPARE(blocks.update(other), 0);
    QCOMPARE(joined(blocks, other).text, other);
    // a text too short for a block reads it as empty rather than past its end
    if (blocks.update(markdown.left(2 * AnswerMarkdownBlocks::blockLength + 10)) > 0)
        QCOMPARE(blocks.block(0, QStringView(markdown).first(10)), AnswerMarkdownBlocks::Block());
}

// Streamed in pieces of every size, the answer's documents grow by the new text where it only
// continues what they show, and are edited from the first change on where it changes their end
// (a closing mark, a link's end): they always end as the documents of the whole text, text,
// links, height and pixels alike.
void TestAnswerMarkdown::streamedPiecesDrawAsTheWhole_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::newRow("plain lines") << QStringLiteral(
        "One line that wraps somewhere in the middle of its words.\nTwo\n\nThree");
    QTest::newRow("link written out") << QStringLiteral(
        "See [the city guide](https://visit.se/g) for walks, then [more](http://a.b).");
    QTest::newRow("link text before its target")
        << QStringLiteral("[a long text of a link](https://x.se/long) ends it");
    QTest::newRow("marks closed later")
        << QStringLiteral("The **capital** and *islands* and `code` and ~~gone~~ and **open");
    QTest::newRow("autolink and escapes")
        << QStringLiteral("<https://a.se/x> \\*not\\* & &amp; \u00e9t\u00e9 \U0001F600 end");
    QTest::newRow("line breaks of all kinds") << QStringLiteral("a\r\nb\rc\n\n\nd");
    QTest::newRow("past a block") << longAnswer(5000);
}

void TestAnswerMarkdown::streamedPiecesDrawAsTheWhole()
{
    QFETCH(QString, markdown);
    constexpr double width = 251;
    auto pixels = [&](const AnswerMarkdownText &view) {
        QImage image(int(width), int(view.textHeight()) + 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        view.paintSlice(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
        return image;
    };
    AnswerMarkdownText whole;
    whole.setLayoutWidth(width);
    whole.setText(markdown);

    // every length for short texts; for the long one a few sizes of piece
    const qsizetype step = markdown.size() > 500 ? 37 : 1;
    for (qsizetype first = 1; first <= (markdown.size() > 500 ? 3 : 1); ++first) {
        AnswerMarkdownText streamed;
        streamed.setLayoutWidth(width);
        for (qsizetype end = first; end < markdown.size(); end += step + first - 1) {
            streamed.setText(markdown.left(end));
            AnswerMarkdownText once;
            once.setLayoutWidth(width);
            once.setText(markdown.left(end));
            if (streamed.plainText() != once.plainText()
                || streamed.textHeight() != once.textHeight())
                QFAIL(qPrintable(QStringLiteral("differs after %1 characters").arg(end)));
        }
        streamed.setText(markdown);
        QCOMPARE(streamed.blockCount(), whole.blockCount());
        QCOMPARE(streamed.plainText(), whole.plainText());
        QCOMPARE(streamed.textHeight(), whole.textHeight());
        for (int block = 0; block < whole.blockCount(); ++block)
            QCOMPARE(formatDifference(streamed.document(block), whole.document(block)), QString());
        QVERIFY(pixels(streamed) == pixels(whole));
    }
}

void TestAnswerMarkdown::newTextEditsOnlyTheEnd_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<int>("changedFrom"); // in the shown text
    QTest::newRow("continues") << "One two\nthree"
                               << "One two\nthree four" << 13;
    QTest::newRow("closes a mark") << "Line one\nThe **cap"
                                   << "Line one\nThe **capital** of" << 13;
    QTest::newRow("ends a link") << "Go\nSee [the guide](https://vis"
                                 << "Go\nSee [the guide](https://visit.se/g) now" << 7;
    QTest::newRow("a link before stays") << "[a](http://a.b) and **b"
                                         << "[a](http://a.b) and **b**" << 6;
    QTest::newRow("a link grows") << "[a](http://a.b) x"
                                  << "[a](http://a.b)[c](http://c.d)" << 1;
    QTest::newRow("mark over a line break") << "x\n*one\ntwo"
                                            << "x\n*one\ntwo* three" << 2;
    QTest::newRow("all of it") << "**a"
                               << "**a**" << 0;
}

// A document showing an answer's end takes the text that follows it by an edit from the first
// character that differs: nothing before it changes, and it ends as the document of the new text
// filled at once, characters, formats and height alike.
void TestAnswerMarkdown::newTextEditsOnlyTheEnd()
{
    QFETCH(QString, shown);
    QFETCH(QString, markdown);
    QFETCH(int, changedFrom);
    constexpr double width = 90;
    const AnswerMarkdownParser::Result before = AnswerMarkdownParser::parse(shown);
    const AnswerMarkdownParser::Result after = AnswerMarkdownParser::parse(markdown);
    QTextDocument edited;
    AnswerMarkdownMetrics::fill(edited, before.text, before.links, {});
    AnswerMarkdownMetrics::layOut(edited, width);
    int firstChange = int(before.text.size());
    connect(&edited, &QTextDocument::contentsChange, this,
            [&](int position, int, int) { firstChange = std::min(firstChange, position); });
    QCOMPARE(AnswerMarkdownMetrics::extend(edited, before.text, before.links, after.text,
                                           after.links, {}),
             changedFrom);
    QCOMPARE(firstChange, changedFrom);

    QTextDocument filled;
    AnswerMarkdownMetrics::fill(filled, after.text, after.links, {});
    QCOMPARE(edited.toPlainText(), filled.toPlainText());
    QCOMPARE(AnswerMarkdownMetrics::layOut(edited, width),
             AnswerMarkdownMetrics::layOut(filled, width));
    QCOMPARE(formatDifference(edited, filled), QString());
}

// A long answer streamed into the view is measured, selected and drawn exactly as one document
// of the whole text is, while each delta lays out only its last block.
void TestAnswerMarkdown::longAnswerDrawsAsOneDocument()
{
    const QString markdown = longAnswer(12000);
    const double width = 418;
    AnswerMarkdownText view;
    view.setLayoutWidth(width);
    for (qsizetype end = 40; end < markdown.size(); end += 997)
        view.setText(markdown.left(end));
    view.setText(markdown);
    QVERIFY(view.blockCount() > 4);

    QTextDocument whole;
    AnswerMarkdownMetrics::fill(whole, markdown, {});
    QCOMPARE(view.textHeight(), AnswerMarkdownMetrics::layOut(whole, width));
    QCOMPARE(AnswerHeight::markdown(markdown, width, 14, 2), view.textHeight());
    QCOMPARE(view.plainText(), whole.toPlainText());
    view.selectAll();
    QCOMPARE(view.selectedText(), AnswerMarkdownParser::parse(markdown).text);

    // a click in the fourth block finds the same position as in the whole document
    const QPointF point(60, view.blockTop(3) + 5);
    const int position = whole.documentLayout()->hitTest(point, Qt::FuzzyHit);
    QCOMPARE(view.blockStart(3)
                 + view.document(3).documentLayout()->hitTest(point - QPointF(0, view.blockTop(3)),
                                                              Qt::FuzzyHit),
             position);

    // the same pixels
    view.clearSelection();
    const QSize size(int(width), int(view.textHeight()));
    QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::black);
    QImage expected = drawn;
    {
        QPainter painter(&drawn);
        view.paintSlice(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    {
        QPainter painter(&expected);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(QPointF(0, 0), QSizeF(size));
        context.palette.setColor(QPalette::Text, AnswerMarkdownMetrics::textColour());
        whole.documentLayout()->draw(&painter, context);
    }
    QVERIFY(drawn == expected);
}

// Measured up to a limit, a long answer is laid out only until it passes it; the figure is then
// above the limit and no more than the whole height, and a later measure of the whole (or up to
// a higher limit) carries on to the exact figure, also after the text grew meanwhile.
void TestAnswerMarkdown::heightUpToLimitMeasuresOnlyWhatItNeeds()
{
    const QString markdown = longAnswer(12000);
    const double width = 377; // a width no other test measures at
    QTextDocument whole;
    AnswerMarkdownMetrics::fill(whole, markdown, {});
    const double exact = std::ceil(AnswerMarkdownMetrics::layOut(whole, width));

    const QString start = markdown.left(9000);
    const double partial = AnswerHeight::markdownUpTo(start, width, 14, 2, 150);
    QVERIFY(partial > 150);
    QVERIFY(partial < exact / 2);
    QCOMPARE(AnswerHeight::measuredAtWider(start, width, 14, 2), std::optional(partial));
    QCOMPARE(AnswerHeight::markdownUpTo(markdown, width, 14, 2, exact + 1), exact);
    QCOMPARE(AnswerHeight::markdownUpTo(markdown, width, 14, 2, 150), exact); // already known
    QCOMPARE(AnswerHeight::markdown(markdown, width, 14, 2), exact);
}

// Shown in a window while it streams, the answer repaints only from the block a delta changed
// on; the frames end as the frame of the whole text set at once.
void TestAnswerMarkdown::streamedDeltasRepaintAsOneText()
{
    const QString markdown = longAnswer(5000);
    auto show = [&](QQuickWindow &window, AnswerMarkdownText &view) {
        window.setColor(Qt::black);
        view.setParentItem(window.contentItem()); // as a view places it
        view.setLayoutWidth(418);
        view.setText(markdown);
        window.resize(430, int(view.textHeight()) + 10);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    };
    QQuickWindow streamed;
    AnswerMarkdownText view;
    QVERIFY(show(streamed, view));
    for (qsizetype end = 40; end < markdown.size(); end += 331) {
        view.setText(markdown.left(end));
        QVERIFY(!streamed.grabWindow().isNull()); // a frame of this text
    }
    view.setText(markdown);

    QQuickWindow whole;
    AnswerMarkdownText once;
    QVERIFY(show(whole, once));
    QTRY_COMPARE(streamed.grabWindow(), whole.grabWindow());
}

// A long answer in a window: a new width lays out the blocks in view at once and the rest over
// the next turns of the event loop, ending exactly as one document of the whole; the island's
// size may take the height measured in a wider column as a lower bound, never a larger one.
void TestAnswerMarkdown::newWidthLaysOutWhatShowsFirst()
{
    const QString markdown = longAnswer(200000);
    QQuickWindow window;
    window.resize(460, 300);
    AnswerMarkdownText view(window.contentItem());
    view.setLayoutWidth(454);
    view.setText(markdown);
    // in a window, a long text is laid out a few milliseconds' worth per turn of the event loop
    QVERIFY(!view.isLaidOut());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(view.isLaidOut());

    view.setLayoutWidth(382);
    QCOMPARE(view.document(0).textWidth(), 382.0);
    QCOMPARE(view.document(view.blockCount() - 1).textWidth(), 454.0); // far out of view
    QTextDocument whole;
    AnswerMarkdownMetrics::fill(whole, markdown, {});
    const double height = AnswerMarkdownMetrics::layOut(whole, 382);
    QTRY_COMPARE(view.document(view.blockCount() - 1).textWidth(), 382.0);
    QCOMPARE(view.textHeight(), height);

    // a text no measure kept begins with
    const QString text = QStringLiteral("(measured here only)\n\n") + markdown;
    QCOMPARE(AnswerHeight::measuredAtWider(text, 300, 14, 2), std::nullopt);
    const double wide = AnswerHeight::markdown(text, 454, 14, 2);
    QCOMPARE(AnswerHeight::measuredAtWider(text, 418, 14, 2), std::optional(wide));
    QVERIFY(wide <= AnswerHeight::markdown(text, 418, 14, 2));
    QCOMPARE(AnswerHeight::measuredAtWider(text, 500, 14, 2), std::nullopt);
}

void TestAnswerMarkdown::laterStepsOfNewWidthKeepWhatShows_data()
{
    QTest::addColumn<double>("to");
    QTest::addColumn<bool>("showsEnd");
    // the copy button taking its room at the end of a stream, and giving it back
    QTest::newRow("narrower, end shown") << 382.0 << true;
    QTest::newRow("wider, end shown") << 454.0 << true;
    QTest::newRow("narrower, start shown") << 382.0 << false;
}

// A long answer in a window given a new width: the steps after the first lay out blocks out of
// view, and the text in view (followed as it moves, as the scroll view follows the answer's end)
// keeps its pixels, in tiles that moved with it; the frame ends as that of the text laid out at
// that width at once.
void TestAnswerMarkdown::laterStepsOfNewWidthKeepWhatShows()
{
    QFETCH(double, to);
    QFETCH(bool, showsEnd);
    const QString markdown = longAnswer(60000);
    const double from = to < 418 ? 454 : 382;
    auto show = [&](QQuickWindow &window, AnswerMarkdownText &view, double width) {
        return showAnswerText(window, view, markdown, width, showsEnd);
    };
    QQuickWindow window;
    AnswerMarkdownText view;
    QVERIFY(show(window, view, from));
    QTRY_VERIFY(view.isLaidOut());
    QVERIFY(!window.grabWindow().isNull());

    view.setLayoutWidth(to);
    QVERIFY(!window.grabWindow().isNull()); // the first step's frame: all that shows, anew
    QVERIFY(view.document(showsEnd ? 0 : view.blockCount() - 1).textWidth() != to);
    view.takePaintedArea();
    // what shows now, in the item, as it moves with the text above it
    const double shownTop = -view.y();
    const double fromEnd = view.textHeight() - shownTop;
    QTRY_VERIFY(!window.grabWindow().isNull()
                && view.document(showsEnd ? 0 : view.blockCount() - 1).textWidth() == to);
    const double top = showsEnd ? view.textHeight() - fromEnd : shownTop;
    const QRect shown = QRectF(0, top, to, window.height()).toAlignedRect();
    QCOMPARE(view.takePaintedArea().intersected(shown), QRegion());

    QQuickWindow fresh;
    AnswerMarkdownText once;
    QVERIFY(show(fresh, once, to));
    QTRY_VERIFY(once.isLaidOut());
    QCOMPARE(once.y(), view.y());
    QTRY_COMPARE(window.grabWindow(), fresh.grabWindow());
}

// An answer that appears makes the tiles it shows at once and those in the margin around them a
// few per frame drawn, so the first frame is not held up painting what does not show.
void TestAnswerMarkdown::tilesAroundWhatShowsComeAFewPerFrame()
{
    QQuickWindow window;
    window.resize(460, 300);
    AnswerMarkdownText view; // as the view makes it: it joins the window once made
    view.setParentItem(window.contentItem());
    view.setLayoutWidth(454);
    view.setText(longAnswer(12000));
    QList<int> counts;
    connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        if (counts.isEmpty() || counts.back() != view.tileCount())
            counts.append(view.tileCount());
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int shown = int(std::ceil(300 / AnswerMarkdownText::tileHeight));
    const int all
        = int(std::floor((300 + AnswerMarkdownText::tileMargin) / AnswerMarkdownText::tileHeight))
        + 1;
    QTRY_COMPARE(view.tileCount(), all);
    counts.removeAll(0);
    QVERIFY2(!counts.isEmpty() && counts.front() == shown + AnswerMarkdownText::aroundTilesPerFrame,
             qPrintable(QDebug::toString(counts)));
    for (qsizetype i = 1; i < counts.size(); ++i)
        QVERIFY2(counts[i] - counts[i - 1] <= AnswerMarkdownText::aroundTilesPerFrame,
                 qPrintable(QDebug::toString(counts)));
}

void TestAnswerMarkdown::newWidthPaintsTilesAroundAFewPerFrame_data()
{
    QTest::addColumn<double>("to");
    QTest::newRow("narrower") << 382.0;
    QTest::newRow("wider") << 454.0;
}

// A new width (the copy button taking its room as an answer ends) paints the tiles that show in
// its first frame, and those around them a few per frame drawn, as an answer that appears does:
// the first frame is not held up painting what does not show. The last frame is the text laid out
// at that width at once.
void TestAnswerMarkdown::newWidthPaintsTilesAroundAFewPerFrame()
{
    QFETCH(double, to);
    const QString markdown = longAnswer(12000);
    auto show = [&](QQuickWindow &window, AnswerMarkdownText &view, double width) {
        return showAnswerText(window, view, markdown, width);
    };
    QQuickWindow window;
    AnswerMarkdownText view;
    QVERIFY(show(window, view, to < 418 ? 454 : 382));
    const int shown = int(std::ceil(300 / AnswerMarkdownText::tileHeight));
    const int all
        = int(std::floor((300 + AnswerMarkdownText::tileMargin) / AnswerMarkdownText::tileHeight))
        + 1;
    QTRY_COMPARE(view.tileCount(), all);
    QTRY_VERIFY(view.isLaidOut());
    QVERIFY(!window.grabWindow().isNull());
    view.takePaintedArea();

    view.setLayoutWidth(to);
    QVERIFY(!window.grabWindow().isNull());
    auto rows = [](const QRegion &area) {
        qint64 pixels = 0;
        for (const QRect &rect : area)
            pixels += qint64(rect.width()) * rect.height();
        return area.isEmpty() ? 0.0 : double(pixels) / area.boundingRect().width();
    };
    const double firstFrame = rows(view.takePaintedArea());
    QVERIFY2(firstFrame <= (shown + AnswerMarkdownText::aroundTilesPerFrame)
                     * AnswerMarkdownText::tileHeight,
             qPrintable(QString::number(firstFrame)));

    QTRY_COMPARE(view.tileCount(), all);
    QQuickWindow fresh;
    AnswerMarkdownText once;
    QVERIFY(show(fresh, once, to));
    QTRY_VERIFY(once.isLaidOut());
    QTRY_COMPARE(window.grabWindow(), fresh.grabWindow());
}

// A long answer in a window holds documents only for the blocks near what shows, while its height
// is the whole answer's; scrolled back to its start, the blocks there are made again and draw as
// they did, and a selection of all of it copies every block.
void TestAnswerMarkdown::farBlocksLetGoOfTheirDocuments()
{
    const QString markdown = longAnswer(200000);
    QQuickWindow window;
    AnswerMarkdownText view;
    QVERIFY(showAnswerText(window, view, markdown, 418, true));
    QTRY_VERIFY(view.isLaidOut());
    QVERIFY(!window.grabWindow().isNull());
    QTextDocument whole;
    AnswerMarkdownMetrics::fill(whole, markdown, {});
    QCOMPARE(view.textHeight(), AnswerMarkdownMetrics::layOut(whole, 418));
    QVERIFY(view.blockCount() > 50);
    QVERIFY2(view.documentCount() < view.blockCount() / 4,
             qPrintable(QString::number(view.documentCount())));

    QQuickWindow fresh;
    AnswerMarkdownText atStart;
    QVERIFY(showAnswerText(fresh, atStart, markdown, 418));
    QTRY_VERIFY(atStart.isLaidOut());
    view.setY(0);
    QTRY_COMPARE(window.grabWindow(), fresh.grabWindow());
    QVERIFY(view.documentCount() < view.blockCount() / 4);

    view.selectAll();
    QCOMPARE(view.selectedText(),
             whole.toPlainText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
    QCOMPARE(view.plainText(), whole.toPlainText());
}

QTEST_MAIN(TestAnswerMarkdown)
#include "tst_answermarkdown.moc"
