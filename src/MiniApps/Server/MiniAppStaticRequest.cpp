/*
 * Turns the bytes received so far into one of three outcomes: read more, answer with an error
 * status, or serve the file named by the path pieces. parse() keeps no state and starts from the
 * front of the buffer, so it can be called again once more bytes have come. The target is
 * percent-decoded before it is split and checked, so an escaped dot or slash is judged like a
 * plain one.
 */
#include "MiniAppStaticRequest.h"

#include "Platform/Text/HexDigits.h"

#include <QStringDecoder>

namespace {

constexpr QByteArrayView HeadEnd("\r\n\r\n");

MiniAppStaticRequest refused(int status)
{
    MiniAppStaticRequest request;
    request.outcome = MiniAppStaticRequest::Outcome::Refused;
    request.status = status;
    return request;
}

std::optional<QString> strictUtf8(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call. The conversion to QString does the decoding, so hasError() has to be read after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool isForbiddenPiece(const QString &piece)
{
    if (piece == QLatin1String(".") || piece == QLatin1String("..")
        || piece.contains(QLatin1Char(':')) || piece.contains(QLatin1Char('\\')))
        return true;
    for (QChar c : piece) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// The value of the head's first Host line (names are case-insensitive), or empty.
QString hostHeader(const QString &head)
{
    const QStringList lines = head.split(QStringLiteral("\r\n"));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0
            && line.first(colon).trimmed().compare(QLatin1String("host"), Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

std::optional<QString> MiniAppStaticRequest::percentDecoded(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) != '%') {
            decoded.append(bytes.at(i));
            continue;
        }
        // Both digits must lie inside the text: for "%4", i + 2 equals the size of 2 and the text
        // is rejected.
        if (i + 2 >= bytes.size())
            return std::nullopt;
        const int high = hexDigitValue(bytes.at(i + 1));
        const int low = hexDigitValue(bytes.at(i + 2));
        if (high < 0 || low < 0)
            return std::nullopt;
        decoded.append(char(high * 16 + low));
        i += 2;
    }
    // Checked once all bytes are joined, since one character may span several escapes, as "%C3%A9"
    // does.
    return strictUtf8(decoded);
}

MiniAppStaticRequest MiniAppStaticRequest::parse(QByteArrayView received)
{
    const qsizetype end = received.indexOf(HeadEnd);
    // Without an empty line, 16384 bytes still ask for more and 16385 are refused.
    if (end < 0)
        return received.size() > MaxHeadBytes ? refused(400) : MiniAppStaticRequest {};
    if (end > MaxHeadBytes)
        return refused(400);

    const auto head = strictUtf8(received.first(end));
    if (!head)
        return refused(400);
    const qsizetype lineEnd = head->indexOf(QStringLiteral("\r\n"));
    const QString requestLine = lineEnd < 0 ? *head : head->first(lineEnd);
    const QStringList parts = requestLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts.at(0) != QLatin1String("GET"))
        return refused(405);

    const QStringList targetParts = parts.at(1).split(QLatin1Char('?'), Qt::SkipEmptyParts);
    const QString target = targetParts.isEmpty() ? parts.at(1) : targetParts.first();
    // The query was cut off before decoding, so "%3F" stays part of the path. A target that cannot
    // be decoded is used as it stands: "/a%zz" looks for "a%zz".
    QString path = percentDecoded(target).value_or(target);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.isEmpty())
        return refused(404);

    // A decoded "%2F" separates pieces just like a plain slash. "//" still holds one slash here
    // and leaves no pieces.
    const QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return refused(403);
    for (const QString &piece : pieces) {
        if (isForbiddenPiece(piece))
            return refused(403);
    }
    MiniAppStaticRequest request;
    request.outcome = Outcome::File;
    request.pieces = pieces;
    request.host = hostHeader(*head);
    return request;
}
