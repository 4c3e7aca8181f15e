#include "AnswerMarkdownParser.h"

#include <array>
#include <optional>
#include <vector>

namespace AnswerMarkdownParser {
namespace {

bool isAsciiPunctuation(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '!' && u <= '/') || (u >= ':' && u <= '@') || (u >= '[' && u <= '`')
        || (u >= '{' && u <= '~');
}

bool isPunctuation(QChar c)
{
    return isAsciiPunctuation(c) || (c.unicode() > 127 && (c.isPunct() || c.isSymbol()));
}

// Text and the pieces of syntax that are only decided later: delimiter runs of emphasis and the
// brackets of links and images.
struct Node
{
    enum class Kind { Text, Delimiter, LinkOpen, LinkClose, ImageOpen, ImageClose };
    Kind kind = Kind::Text;
    QString text; // Text; also the literal "[" or "![" of a bracket until it forms a link

    // delimiter runs
    QChar character;
    int count = 0; // characters not used by a match; they show as text
    int originalCount = 0;
    bool canOpen = false;
    bool canClose = false;
    bool active = false;

    QString target; // LinkOpen

    static Node ofKind(Kind kind)
    {
        Node node;
        node.kind = kind;
        return node;
    }
    static Node plain(const QString &text)
    {
        Node node;
        node.text = text;
        return node;
    }
    static Node linkOpen(const QString &target)
    {
        Node node = ofKind(Kind::LinkOpen);
        node.target = target;
        return node;
    }
};

struct Bracket
{
    int node;
    bool image;
    bool active;
};

class Parser
{
public:
    // With `cut`, the places where the text may be cut are recorded as it is read.
    explicit Parser(const QString &source, bool cut = false)
        : s(source)
        , m_cut(cut)
    {
        for (auto &byMod : m_floors)
            for (auto &byOpen : byMod)
                byOpen.fill(-1);
    }

    void read();
    Result result(int fromNode, int toNode) const;
    Result run()
    {
        read();
        return result(0, int(nodes.size()));
    }

    struct Cut
    {
        qsizetype source; // the index the next piece starts at
        int node; // the first node of the next piece
    };
    std::vector<Cut> cuts;
    int nodeCount() const { return int(nodes.size()); }

private:
    QChar at(qsizetype i) const { return i >= 0 && i < s.size() ? s.at(i) : QChar(); }
    void appendText(const QString &text);
    void appendText(QChar c) { appendText(QString(c)); }

    void backslash();
    void codeSpan();
    void delimiterRun();
    void closeBracket();
    bool autolink();
    void entity();
    bool fencedBlock();

    std::optional<std::pair<QString, qsizetype>> inlineLinkTail(qsizetype open);
    // Floors per character, closer length modulo 3 and whether the closer could open: no opener
    // at or below one can match such a closer.
    using Floors = std::array<std::array<std::array<int, 2>, 3>, 3>;
    void matchEmphasis(int bottom, int firstCloser, Floors &floors);
    void processEmphasis(int bottom);
    void considerCut();

    const QString &s;
    qsizetype i = 0;
    std::vector<Node> nodes;
    std::vector<Bracket> brackets;

    const bool m_cut;
    int m_mergeFloor = 0; // text never merges into a node below a cut
    int m_matchedTo = 0; // closers below this node are matched already
    int m_openScan = 0; // no node below this one can still open emphasis
    // a run of backquotes found no closing run, or a link's tail ran into the end of the text
    bool m_waiting = false;
    Floors m_floors;
};

void Parser::appendText(const QString &text)
{
    if (int(nodes.size()) > m_mergeFloor && nodes.back().kind == Node::Kind::Text
        && (brackets.empty() || brackets.back().node != int(nodes.size()) - 1)) {
        nodes.back().text += text;
        return;
    }
    nodes.push_back(Node::plain(text));
}

void Parser::backslash()
{
    const QChar next = at(i + 1);
    if (!next.isNull() && isAsciiPunctuation(next)) {
        appendText(next);
        i += 2;
        return;
    }
    if (next == QLatin1Char('\n')) { // a hard break: the line break stays, the backslash goes
        appendText(next);
        i += 2;
        return;
    }
    appendText(QStringLiteral("\\"));
    ++i;
}

void Parser::codeSpan()
{
    const qsizetype start = i;
    while (at(i) == QLatin1Char('`'))
        ++i;
    const qsizetype ticks = i - start;
    for (qsizetype j = i; j < s.size();) {
        if (s.at(j) != QLatin1Char('`')) {
            ++j;
            continue;
        }
        const qsizetype runStart = j;
        while (at(j) == QLatin1Char('`'))
            ++j;
        if (j - runStart != ticks)
            continue;
        QString content = s.mid(i, runStart - i);
        const bool allSpaces = content.trimmed().isEmpty();
        if (!allSpaces && content.size() >= 2 && content.front() == QLatin1Char(' ')
            && content.back() == QLatin1Char(' '))
            content = content.mid(1, content.size() - 2);
        appendText(content);
        i = j;
        return;
    }
    appendText(s.mid(start, ticks)); // no closing run: the backquotes are text
    m_waiting = true; // ... until one is written
}

void Parser::delimiterRun()
{
    const QChar c = s.at(i);
    const qsizetype start = i;
    while (at(i) == c)
        ++i;
    const int count = int(i - start);

    const QChar before = start > 0 ? s.at(start - 1) : QChar(QLatin1Char('\n'));
    const QChar after = i < s.size() ? s.at(i) : QChar(QLatin1Char('\n'));
    const bool afterSpace = after.isSpace();
    const bool beforeSpace = before.isSpace();
    const bool afterPunct = isPunctuation(after);
    const bool beforePunct = isPunctuation(before);
    const bool leftFlanking = !afterSpace && (!afterPunct || beforeSpace || beforePunct);
    const bool rightFlanking = !beforeSpace && (!beforePunct || afterSpace || afterPunct);

    Node node = Node::ofKind(Node::Kind::Delimiter);
    node.character = c;
    node.count = count;
    node.originalCount = count;
    node.active = true;
    if (c == QLatin1Char('_')) {
        node.canOpen = leftFlanking && (!rightFlanking || beforePunct);
        node.canClose = rightFlanking && (!leftFlanking || afterPunct);
    } else {
        node.canOpen = leftFlanking;
        node.canClose = rightFlanking;
    }
    if (c == QLatin1Char('~') && count > 2) { // strikethrough takes one or two tildes only
        appendText(s.mid(start, count));
        return;
    }
    nodes.push_back(node);
}

// After "](": destination, optional title, ")". Returns the destination (escapes resolved) and
// the index after ")".
std::optional<std::pair<QString, qsizetype>> Parser::inlineLinkTail(qsizetype p)
{
    // a tail cut off by the end of the text may still become a link
    auto fail = [&]() -> std::optional<std::pair<QString, qsizetype>> {
        if (p >= s.size())
            m_waiting = true;
        return std::nullopt;
    };
    auto skipSpace = [this](qsizetype &q) {
        bool newline = false;
        while (q < s.size()) {
            const QChar c = s.at(q);
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
                ++q;
            } else if (c == QLatin1Char('\n') && !newline) {
                newline = true;
                ++q;
            } else {
                break;
            }
        }
    };

    ++p; // "("
    skipSpace(p);
    QString destination;
    if (at(p) == QLatin1Char('<')) {
        ++p;
        while (true) {
            const QChar c = at(p);
            if (c.isNull() || c == QLatin1Char('\n') || c == QLatin1Char('<'))
                return fail();
            if (c == QLatin1Char('>')) {
                ++p;
                break;
            }
            if (c == QLatin1Char('\\') && isAsciiPunctuation(at(p + 1))) {
                destination += at(p + 1);
                p += 2;
                continue;
            }
            destination += c;
            ++p;
        }
    } else {
        int depth = 0;
        while (p < s.size()) {
            const QChar c = s.at(p);
            if (c.isSpace() || c.category() == QChar::Other_Control)
                break;
            if (c == QLatin1Char('\\') && isAsciiPunctuation(at(p + 1))) {
                destination += at(p + 1);
                p += 2;
                continue;
            }
            if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')')) {
                if (depth == 0)
                    break;
                --depth;
            }
            destination += c;
            ++p;
        }
        if (depth != 0)
            return fail();
    }

    const qsizetype beforeSpace = p;
    skipSpace(p);
    const QChar quote = at(p);
    if (p > beforeSpace
        && (quote == QLatin1Char('"') || quote == QLatin1Char('\'') || quote == QLatin1Char('('))) {
        const QChar close = quote == QLatin1Char('(') ? QChar(QLatin1Char(')')) : quote;
        ++p;
        while (true) {
            const QChar c = at(p);
            if (c.isNull())
                return fail();
            if (c == QLatin1Char('\\') && isAsciiPunctuation(at(p + 1))) {
                p += 2;
                continue;
            }
            ++p;
            if (c == close)
                break;
        }
        skipSpace(p);
    }
    if (at(p) != QLatin1Char(')'))
        return fail();
    return std::make_pair(destination, p + 1);
}

void Parser::closeBracket()
{
    if (brackets.empty()) {
        appendText(QStringLiteral("]"));
        ++i;
        return;
    }
    const Bracket opener = brackets.back();
    brackets.pop_back();
    const auto tail
        = opener.active && at(i + 1) == QLatin1Char('(') ? inlineLinkTail(i + 1) : std::nullopt;
    if (!tail) {
        appendText(QStringLiteral("]"));
        ++i;
        return;
    }

    processEmphasis(opener.node);
    Node &open = nodes[opener.node];
    open.text.clear();
    if (opener.image) {
        open.kind = Node::Kind::ImageOpen;
        nodes.push_back(Node::ofKind(Node::Kind::ImageClose));
    } else {
        open.kind = Node::Kind::LinkOpen;
        open.target = tail->first;
        nodes.push_back(Node::ofKind(Node::Kind::LinkClose));
        for (Bracket &earlier : brackets) { // links never hold links
            if (!earlier.image)
                earlier.active = false;
        }
    }
    i = tail->second;
}

bool Parser::autolink()
{
    const qsizetype close = s.indexOf(QLatin1Char('>'), i + 1);
    if (close < 0)
        return false;
    const QString inner = s.mid(i + 1, close - i - 1);
    if (inner.isEmpty())
        return false;
    for (const QChar c : inner) {
        if (c.isSpace() || c == QLatin1Char('<') || c.category() == QChar::Other_Control)
            return false;
    }

    QString target;
    const qsizetype colon = inner.indexOf(QLatin1Char(':'));
    bool uri = colon >= 2 && colon <= 32 && inner.at(0).isLetter() && inner.at(0).unicode() < 128;
    for (qsizetype k = 1; uri && k < colon; ++k) {
        const QChar c = inner.at(k);
        uri = (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('+')
            || c == QLatin1Char('.') || c == QLatin1Char('-');
    }
    if (uri) {
        target = inner;
    } else {
        const qsizetype at = inner.indexOf(QLatin1Char('@'));
        if (at <= 0 || at == inner.size() - 1 || inner.indexOf(QLatin1Char('@'), at + 1) >= 0)
            return false;
        for (const QChar c : inner) {
            if (c.unicode() >= 128 || c == QLatin1Char('\\'))
                return false;
        }
        target = QStringLiteral("mailto:") + inner;
    }
    nodes.push_back(Node::linkOpen(target));
    nodes.push_back(Node::plain(inner));
    nodes.push_back(Node::ofKind(Node::Kind::LinkClose));
    i = close + 1;
    return true;
}

void Parser::entity()
{
    const qsizetype semicolon = s.indexOf(QLatin1Char(';'), i + 1);
    if (semicolon > i + 1 && semicolon - i <= 10) {
        const QString name = s.mid(i + 1, semicolon - i - 1);
        std::optional<char32_t> code;
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const bool hex = name.size() > 1
                && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'));
            const uint value = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            if (ok && name.size() > (hex ? 2 : 1))
                code = value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)
                    ? char32_t(0xFFFD)
                    : char32_t(value);
        } else {
            static const std::array<std::pair<const char *, char32_t>, 6> named {{
                {"amp", U'&'},
                {"lt", U'<'},
                {"gt", U'>'},
                {"quot", U'"'},
                {"apos", U'\''},
                {"nbsp", U'\u00A0'},
            }};
            for (const auto &[entityName, value] : named) {
                if (name == QLatin1String(entityName))
                    code = value;
            }
        }
        if (code) {
            appendText(QString::fromUcs4(&*code, 1));
            i = semicolon + 1;
            return;
        }
    }
    appendText(QStringLiteral("&"));
    ++i;
}

// A fenced block (a line of three or more backquotes or tildes, up to the line that closes it,
// or to the end) stays exactly as typed, fences and content alike: nothing inside is markdown.
bool Parser::fencedBlock()
{
    if (i > 0 && s.at(i - 1) != QLatin1Char('\n'))
        return false;
    // The fence run at the start of the line beginning at `p` (after up to three spaces): its
    // length, or 0; `end` receives the index after the run.
    auto fenceRun = [this](qsizetype p, QChar mark, qsizetype *end) -> qsizetype {
        qsizetype q = p;
        while (q - p < 3 && at(q) == QLatin1Char(' '))
            ++q;
        if (at(q) != mark)
            return 0;
        qsizetype e = q;
        while (at(e) == mark)
            ++e;
        *end = e;
        return e - q >= 3 ? e - q : 0;
    };
    auto lineEnd = [this](qsizetype p) {
        const qsizetype n = s.indexOf(QLatin1Char('\n'), p);
        return n < 0 ? s.size() : n;
    };

    qsizetype runEnd = 0;
    QChar mark = QLatin1Char('`');
    qsizetype length = fenceRun(i, mark, &runEnd);
    if (length == 0) {
        mark = QLatin1Char('~');
        length = fenceRun(i, mark, &runEnd);
    }
    if (length == 0)
        return false;

    qsizetype end = s.size(); // an unclosed fence runs to the end
    for (qsizetype line = lineEnd(i); line < s.size(); line = lineEnd(line + 1)) {
        const qsizetype next = line + 1;
        const qsizetype eol = lineEnd(next);
        if (fenceRun(next, mark, &runEnd) >= length
            && QStringView(s).mid(runEnd, eol - runEnd).trimmed().isEmpty()) {
            end = eol;
            break;
        }
    }
    appendText(s.mid(i, end - i));
    i = end;
    return true;
}

// Matches the delimiter runs after `bottom` (a node index; -1 for all) as emphasis, strong
// emphasis and strikethrough. Matched characters disappear; the rest stays as text.
void Parser::processEmphasis(int bottom)
{
    Floors floors;
    for (auto &byMod : floors)
        for (auto &byOpen : byMod)
            byOpen.fill(bottom);
    matchEmphasis(bottom, bottom + 1, floors);
    for (int k = bottom + 1; k < int(nodes.size()); ++k) {
        if (nodes[k].kind == Node::Kind::Delimiter)
            nodes[k].active = false;
    }
}

// Matches the closers from `firstCloser` on with openers above `bottom`.
void Parser::matchEmphasis(int bottom, int firstCloser, Floors &floors)
{
    auto slot = [](QChar c) { return c == QLatin1Char('*') ? 0 : c == QLatin1Char('_') ? 1 : 2; };

    for (int closer = firstCloser; closer < int(nodes.size()); ++closer) {
        Node &close = nodes[closer];
        if (close.kind != Node::Kind::Delimiter || !close.active || !close.canClose)
            continue;
        const bool tilde = close.character == QLatin1Char('~');
        int &floor = floors[slot(close.character)][close.originalCount % 3][close.canOpen];
        while (close.count > 0) {
            int opener = -1;
            for (int k = closer - 1; k > floor && k > bottom; --k) {
                const Node &open = nodes[k];
                if (open.kind != Node::Kind::Delimiter || !open.active || !open.canOpen
                    || open.count == 0 || open.character != close.character)
                    continue;
                if (tilde && open.count != close.count)
                    continue;
                const bool oddMatch = (close.canOpen || open.canClose)
                    && (open.originalCount + close.originalCount) % 3 == 0
                    && !(open.originalCount % 3 == 0 && close.originalCount % 3 == 0);
                if (!tilde && oddMatch)
                    continue;
                opener = k;
                break;
            }
            if (opener < 0) {
                floor = closer - 1;
                if (!close.canOpen)
                    close.active = false;
                break;
            }
            Node &open = nodes[opener];
            const int use = tilde ? close.count : (open.count >= 2 && close.count >= 2 ? 2 : 1);
            open.count -= use;
            close.count -= use;
            for (int k = opener + 1; k < closer; ++k) {
                if (nodes[k].kind == Node::Kind::Delimiter)
                    nodes[k].active = false;
            }
            if (open.count == 0)
                open.active = false;
        }
        if (close.count == 0)
            close.active = false;
    }
}

// At a line start: when nothing read so far can change with what follows, the text may be cut
// here. Emphasis is matched up to here (its closers only look back, and no bracket is open that
// would later match the runs inside it on its own), and nothing may be left that could still open.
void Parser::considerCut()
{
    if (!brackets.empty() || m_waiting)
        return;
    matchEmphasis(-1, m_matchedTo, m_floors);
    m_matchedTo = int(nodes.size());
    for (; m_openScan < int(nodes.size()); ++m_openScan) {
        const Node &node = nodes[m_openScan];
        if (node.kind == Node::Kind::Delimiter && node.active && node.canOpen && node.count > 0)
            return;
    }
    if (!cuts.empty() && cuts.back().node == int(nodes.size()))
        return;
    cuts.push_back({i, int(nodes.size())});
    m_mergeFloor = int(nodes.size());
}

void Parser::read()
{
    while (i < s.size()) {
        if (m_cut && i > 0 && s.at(i - 1) == QLatin1Char('\n'))
            considerCut();
        const QChar c = s.at(i);
        if ((c == QLatin1Char('`') || c == QLatin1Char('~') || c == QLatin1Char(' '))
            && fencedBlock())
            continue;
        switch (c.unicode()) {
        case '\\':
            backslash();
            break;
        case '`':
            codeSpan();
            break;
        case '*':
        case '_':
        case '~':
            delimiterRun();
            break;
        case '[':
            nodes.push_back(Node::plain(QStringLiteral("[")));
            brackets.push_back({int(nodes.size()) - 1, false, true});
            ++i;
            break;
        case '!':
            if (at(i + 1) == QLatin1Char('[')) {
                nodes.push_back(Node::plain(QStringLiteral("![")));
                brackets.push_back({int(nodes.size()) - 1, true, true});
                i += 2;
            } else {
                appendText(c);
                ++i;
            }
            break;
        case ']':
            closeBracket();
            break;
        case '<':
            if (!autolink()) {
                appendText(c);
                ++i;
            }
            break;
        case '&':
            entity();
            break;
        default: {
            qsizetype end = i + 1;
            static const QString special = QStringLiteral("\\`*_~[]!<&");
            // a run of text ends at a line break too: the next line may open a fence
            while (end < s.size() && !special.contains(s.at(end))
                   && s.at(end - 1) != QLatin1Char('\n'))
                ++end;
            appendText(s.mid(i, end - i));
            i = end;
        }
        }
    }
    // the closers matched at the cuts stay matched; the floors hold for the rest
    matchEmphasis(-1, m_matchedTo, m_floors);
    for (Node &node : nodes) {
        if (node.kind == Node::Kind::Delimiter)
            node.active = false;
    }
}

Result Parser::result(int fromNode, int toNode) const
{
    Result result;
    std::optional<qsizetype> linkStart;
    QString target;
    for (int k = fromNode; k < toNode; ++k) {
        const Node &node = nodes[k];
        switch (node.kind) {
        case Node::Kind::Text:
            result.text += node.text;
            break;
        case Node::Kind::Delimiter:
            result.text += QString(node.count, node.character);
            break;
        case Node::Kind::LinkOpen:
            linkStart = result.text.size();
            target = node.target;
            break;
        case Node::Kind::LinkClose:
            if (linkStart && result.text.size() > *linkStart)
                result.links.append(
                    {int(*linkStart), int(result.text.size() - *linkStart), target});
            linkStart.reset();
            break;
        case Node::Kind::ImageOpen:
        case Node::Kind::ImageClose:
            break;
        }
    }
    return result;
}

} // namespace

Result parse(const QString &markdown)
{
    QString source = markdown;
    source.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    source.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return Parser(source).run();
}

std::vector<Segment> segments(const QString &markdown)
{
    if (markdown.isEmpty())
        return {};
    // Line breaks as parse() reads them; where a CR LF pair became one break, the index in the
    // markdown as given is kept for each character.
    QString source;
    std::vector<qsizetype> given;
    if (markdown.contains(QLatin1Char('\r'))) {
        source.reserve(markdown.size());
        given.reserve(markdown.size() + 1);
        for (qsizetype k = 0; k < markdown.size(); ++k) {
            const QChar c = markdown.at(k);
            if (c == QLatin1Char('\r') && k + 1 < markdown.size()
                && markdown.at(k + 1) == QLatin1Char('\n'))
                continue;
            given.push_back(k);
            source += c == QLatin1Char('\r') ? QChar(QLatin1Char('\n')) : c;
        }
        given.push_back(markdown.size());
    } else {
        source = markdown;
    }
    auto givenIndex = [&](qsizetype k) { return given.empty() ? k : given[std::size_t(k)]; };

    Parser parser(source, true);
    parser.read();
    std::vector<Segment> pieces;
    int node = 0;
    qsizetype start = 0;
    for (const Parser::Cut &cut : parser.cuts) {
        const qsizetype end = givenIndex(cut.source);
        pieces.push_back({parser.result(node, cut.node), end - start});
        node = cut.node;
        start = end;
    }
    pieces.push_back({parser.result(node, parser.nodeCount()), markdown.size() - start});
    return pieces;
}

} // namespace AnswerMarkdownParser
