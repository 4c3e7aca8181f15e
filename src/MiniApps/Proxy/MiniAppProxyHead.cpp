/*
 * Takes complete heads as byte arrays and gives back new ones, keeping nothing between calls. A
 * request head is split into its first line and its header lines; a CONNECT yields only host and
 * port, while a plain request is rebuilt line by line. Requests and responses go through the same
 * header parser and the same hop filter, but they fail differently: an unreadable request gives no
 * result, an unreadable response head is returned unchanged.
 */
#include "MiniAppProxyHead.h"

#include <QHostAddress>
#include <QList>
#include <QUrl>

namespace {

// Headers that concern one hop of the way (the engine's connection to the proxy), never the
// server; "Transfer-Encoding" stays: the body is passed on as it came.
bool isHopHeader(const QByteArray &lowerName, const QList<QByteArray> &namedInConnection)
{
    static const QList<QByteArray> Hop {
        "connection",         "keep-alive", "proxy-connection", "proxy-authorization",
        "proxy-authenticate", "te",         "trailer",          "upgrade",
    };
    // Both lists hold lower-case names, so the caller must pass the name in lower case too.
    return Hop.contains(lowerName) || namedInConnection.contains(lowerName);
}

struct Line
{
    QByteArray name; // lower case
    QByteArray text; // the whole line
};

// The header lines of a head after its first line; none when a line is not a header.
std::optional<QList<Line>> headerLines(const QByteArray &head)
{
    QList<Line> lines;
    const QList<QByteArray> raw = head.split('\n');
    for (qsizetype i = 1; i < raw.size(); ++i) {
        QByteArray line = raw[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // After the final CR is cut, a CR or NUL left inside could make the server see other lines
        // than were checked here, so the whole head is refused.
        if (line.contains('\r') || line.contains('\0'))
            return std::nullopt;
        const qsizetype colon = line.indexOf(':');
        // Zero means an empty name and -1 no colon at all. The blank test also refuses folded
        // lines, which start with a space or tab.
        if (colon <= 0 || line.left(colon).contains(' ') || line.left(colon).contains('\t'))
            return std::nullopt;
        lines.append({line.left(colon).toLower(), line});
    }
    return lines;
}

QList<QByteArray> namedInConnection(const QList<Line> &lines)
{
    QList<QByteArray> names;
    for (const Line &line : lines) {
        if (line.name != "connection")
            continue;
        // "Connection: close, X-Foo" gives "close" and "x-foo", so an X-Foo header is then dropped
        // as well.
        const QByteArray value = line.text.mid(line.text.indexOf(':') + 1);
        for (const QByteArray &name : value.split(','))
            names.append(name.trimmed().toLower());
    }
    return names;
}

// The host and port of an authority ("name:port", "[::1]:443"); none when it is not one.
std::optional<std::pair<QString, quint16>> authority(const QByteArray &text, int defaultPort)
{
    if (text.isEmpty() || text.contains('@'))
        return std::nullopt;
    // The prefix lets QUrl do the parsing: "[::1]:443" comes out as "::1" and 443. Anything beyond
    // host and port, such as a path or query, fails the test below.
    const QUrl url(QStringLiteral("http://") + QString::fromLatin1(text), QUrl::StrictMode);
    // With a default of -1, a missing port ends up as -1 and is refused below, as is an explicit
    // port 0.
    const int port = url.port(defaultPort);
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty() || url.hasQuery()
        || url.hasFragment() || port <= 0)
        return std::nullopt;
    return std::pair {url.host(QUrl::FullyEncoded), quint16(port)};
}

} // namespace

std::optional<MiniAppProxyHead::Request> MiniAppProxyHead::request(const QByteArray &head)
{
    const qsizetype lineEnd = head.indexOf("\r\n");
    if (lineEnd <= 0 || !head.endsWith(End))
        return std::nullopt;
    const QList<QByteArray> parts = head.left(lineEnd).split(' ');
    // Splitting at single spaces means a doubled space gives a fourth part, and the request is
    // refused.
    if (parts.size() != 3 || !parts[2].startsWith("HTTP/1."))
        return std::nullopt;
    const QByteArray &method = parts[0];
    const QByteArray &target = parts[1];
    const auto lines = headerLines(head.left(head.size() - 2));
    if (method.isEmpty() || !lines)
        return std::nullopt;

    Request request;
    if (method == "CONNECT") {
        // a tunnel names its port: nothing is assumed
        const auto to = authority(target, -1);
        if (!to)
            return std::nullopt;
        request.tunnel = true;
        std::tie(request.host, request.port) = *to;
        return request;
    }

    static const QByteArray Scheme = QByteArrayLiteral("http://");
    if (!target.startsWith(Scheme))
        return std::nullopt; // not addressed to a proxy, or not plain http
    const qsizetype pathAt = [&] {
        const qsizetype slash = target.indexOf('/', Scheme.size());
        const qsizetype query = target.indexOf('?', Scheme.size());
        if (slash < 0)
            return query;
        return query < 0 ? slash : std::min(slash, query);
    }();
    const QByteArray hostPart = target.mid(Scheme.size(), pathAt < 0 ? -1 : pathAt - Scheme.size());
    const auto to = authority(hostPart, 80);
    if (!to)
        return std::nullopt;
    std::tie(request.host, request.port) = *to;
    QByteArray path = pathAt < 0 ? QByteArray("/") : target.mid(pathAt);
    if (path.startsWith('?'))
        path.prepend('/');
    if (path.contains('#'))
        return std::nullopt;

    // Host is written from the target, and the one the request carried is skipped below, so the
    // server is told the same host that the connection is made to.
    QByteArray forwarded = method + ' ' + path + ' ' + parts[2] + "\r\nHost: " + hostPart + "\r\n";
    const QList<QByteArray> named = namedInConnection(*lines);
    for (const Line &line : *lines) {
        if (line.name != "host" && !isHopHeader(line.name, named))
            forwarded += line.text + "\r\n";
    }
    request.forwarded = forwarded + "Connection: close\r\n\r\n";
    return request;
}

QByteArray MiniAppProxyHead::closing(const QByteArray &head)
{
    const qsizetype lineEnd = head.indexOf("\r\n");
    const auto lines = headerLines(head.left(std::max<qsizetype>(0, head.size() - 2)));
    if (lineEnd <= 0 || !lines)
        return head;
    // The two extra bytes keep the status line's own CRLF.
    QByteArray rewritten = head.left(lineEnd + 2);
    const QList<QByteArray> named = namedInConnection(*lines);
    for (const Line &line : *lines) {
        if (!isHopHeader(line.name, named))
            rewritten += line.text + "\r\n";
    }
    return rewritten + "Connection: close\r\n\r\n";
}

QByteArray MiniAppProxyHead::answer(int status, const QString &text)
{
    // Content-Length has to count encoded bytes, not characters: "é" counts as 2.
    const QByteArray body = text.toUtf8();
    const QByteArray reason = status == 400 ? "Bad Request"
        : status == 403                     ? "Forbidden"
        : status == 431                     ? "Request Header Fields Too Large"
        : status == 502                     ? "Bad Gateway"
        : status == 504                     ? "Gateway Timeout"
                                            : "Error";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
        + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(body.size())
        + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
}
