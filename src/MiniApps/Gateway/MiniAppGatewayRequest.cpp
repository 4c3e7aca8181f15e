/*
 * Parses a request from all the bytes received so far and checks the token it carries. Parsing
 * keeps no state between calls: an incomplete result is thrown away, and the caller tries again
 * from the first byte once more has arrived. Size limits are applied before the body is complete,
 * so an oversized request is refused early. The token check reads the parsed headers, so it
 * belongs after a complete parse.
 */
#include "MiniAppGatewayRequest.h"

#include "MiniApps/Gateway/MiniAppGatewayToken.h"

namespace {

constexpr QByteArrayView HeadEnd("\r\n\r\n");
const QString BearerPrefix = QStringLiteral("Bearer ");
const QString AuthorizationHeader = QStringLiteral("authorization");
const QString TokenHeader = QStringLiteral("x-brimlet-token");
const QString ContentLengthHeader = QStringLiteral("content-length");

MiniAppGatewayRequest refused(const QString &error)
{
    MiniAppGatewayRequest request;
    request.outcome = MiniAppGatewayRequest::Outcome::Refused;
    request.error = error;
    return request;
}

MiniAppGatewayRequest badRequest()
{
    return refused(QStringLiteral("bad request"));
}

// Strips spaces and tabs only, so any other white space stays part of a header name.
QString trimmedOfBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

// The announced body length. A value that is not a decimal integer counts as 0, as a missing
// one does; a negative one cannot be served, and one past the cap (or past any integer) is not
// buffered: both answer nothing but the refusal.
struct ContentLength
{
    qsizetype bytes = 0;
    std::optional<QString> refusal;
};

// Examples: "+12" gives 12, "-0" and "12a" give 0, "-5" is a bad request, and "1048577" is one
// byte past the cap and too large.
ContentLength contentLength(const QString &value)
{
    QStringView digits(value);
    bool negative = false;
    if (!digits.isEmpty()
        && (digits.front() == QLatin1Char('+') || digits.front() == QLatin1Char('-'))) {
        negative = digits.front() == QLatin1Char('-');
        digits = digits.sliced(1);
    }
    if (digits.isEmpty())
        return {};
    qint64 bytes = 0;
    bool tooLarge = false;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
        // Adding up stops once the cap is passed, so a long number cannot overflow. The scan still
        // goes on, because a later non-digit makes the whole value count as 0.
        if (!tooLarge) {
            bytes = bytes * 10 + (c.unicode() - '0');
            tooLarge = bytes > MiniAppGatewayRequest::MaxBodyBytes;
        }
    }
    if (negative && (bytes > 0 || tooLarge))
        return {0, QStringLiteral("bad request")};
    if (tooLarge)
        return {0, QStringLiteral("request body too large")};
    return {qsizetype(bytes), std::nullopt};
}

} // namespace

MiniAppGatewayRequest MiniAppGatewayRequest::parse(QByteArrayView received)
{
    const qsizetype headEnd = received.indexOf(HeadEnd);
    if (headEnd < 0) {
        // Up to 16384 + 4 = 16388 bytes may wait here, since the last few can be the start of the
        // blank line that ends the head.
        if (received.size() > MaxHeadBytes + HeadEnd.size())
            return refused(QStringLiteral("request head too large"));
        return {};
    }
    // Needed as well as the check above: a large head can arrive together with its end.
    if (headEnd > MaxHeadBytes)
        return refused(QStringLiteral("request head too large"));

    const QByteArrayView headBytes = received.first(headEnd);
    if (!headBytes.isValidUtf8())
        return badRequest();
    const QStringList lines = QString::fromUtf8(headBytes).split(QStringLiteral("\r\n"));
    // Runs of spaces count as one, and only a method and a target are required; whatever follows
    // them is not examined.
    const QStringList requestLine = lines.first().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (requestLine.size() < 2)
        return badRequest();

    MiniAppGatewayRequest request;
    request.method = requestLine.at(0);
    const QString &target = requestLine.at(1);
    const QStringList targetPieces = target.split(QLatin1Char('?'), Qt::SkipEmptyParts);
    // "/v1/health?x=1" gives "/v1/health"; a target of just "?" leaves no pieces and is kept
    // whole.
    request.path = targetPieces.isEmpty() ? target : targetPieces.first();

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        request.headers.insert(trimmedOfBlanks(QStringView(line).first(colon)).toLower(),
                               line.sliced(colon + 1).trimmed());
    }

    const ContentLength length = contentLength(request.headers.value(ContentLengthHeader));
    if (length.refusal)
        return refused(*length.refusal);
    const QByteArrayView rest = received.sliced(headEnd + HeadEnd.size());
    // The default outcome is Incomplete, so the fields parsed above are dropped and more bytes are
    // awaited.
    if (rest.size() < length.bytes)
        return {};
    // Copies the bytes, so the request stays valid after the caller clears its buffer. Anything
    // beyond the announced length is left out.
    request.body = rest.first(length.bytes).toByteArray();
    request.outcome = Outcome::Complete;
    return request;
}

bool MiniAppGatewayRequest::isAuthorized(const QString &token) const
{
    const QByteArray expected = token.toUtf8();
    const auto authorization = headers.constFind(AuthorizationHeader);
    // The prefix is matched with its case: "bearer x" does not count, and the other header
    // decides.
    if (authorization != headers.cend() && authorization->startsWith(BearerPrefix))
        return MiniAppGatewayToken::matches(authorization->sliced(BearerPrefix.size()).toUtf8(),
                                            expected);
    const auto presented = headers.constFind(TokenHeader);
    return presented != headers.cend()
        && MiniAppGatewayToken::matches(presented->toUtf8(), expected);
}
