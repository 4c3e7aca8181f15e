/*
 * Feeds raw request bytes straight into the parser, with no socket involved, and compares the
 * outcome, error text and parsed fields it returns. The larger tests are table driven: a function
 * ending in _data fills rows, and Qt Test runs the function of the same name once per row.
 * Authorisation is checked on requests that have already been parsed, so the token cases depend on
 * the header rules tested before them. The last tests deal with empty tokens and with the form of
 * generated ones.
 */
#include "MiniApps/Gateway/MiniAppGatewayRequest.h"
#include "MiniApps/Gateway/MiniAppGatewayToken.h"

#include <QRegularExpression>
#include <QTest>

using Outcome = MiniAppGatewayRequest::Outcome;

namespace {

const QString Token = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// Only the blank line that ends the head is added here, so each header line passed in must bring
// its own CRLF. Without it the head would stay unfinished and the outcome would be Incomplete.
MiniAppGatewayRequest withHeaders(const QByteArray &headerLines)
{
    return MiniAppGatewayRequest::parse("GET /v1/apps HTTP/1.1\r\n" + headerLines + "\r\n");
}

} // namespace

class TestMiniAppGatewayRequest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsHeadAndAnnouncedBody_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");

        // The enum goes through the table as int, so the column type needs no meta type of its own
        // and a mismatch prints as two numbers.
        const auto complete = int(Outcome::Complete);
        const auto incomplete = int(Outcome::Incomplete);
        const auto refused = int(Outcome::Refused);
        QTest::newRow("GET") << QByteArray("GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n") << complete
                             << QString() << "GET"
                             << "/v1/health" << QByteArray();
        // The cut is at the first question mark: "/v1/health?a=1?b" gives "/v1/health", not
        // "/v1/health?a=1".
        QTest::newRow("query dropped")
            << QByteArray("GET /v1/health?a=1?b HTTP/1.1\r\n\r\n") << complete << QString() << "GET"
            << "/v1/health" << QByteArray();
        // A target made up of nothing but question marks is kept whole, where a plain cut at the
        // first one would leave an empty path.
        QTest::newRow("only question marks")
            << QByteArray("GET ??? HTTP/1.1\r\n\r\n") << complete << QString() << "GET"
            << "???" << QByteArray();
        // The method keeps its case. Route matching therefore sees "get", which is not the same as
        // "GET".
        QTest::newRow("spaces collapse, version unread")
            << QByteArray("get   /x\r\n\r\n") << complete << QString() << "get"
            << "/x" << QByteArray();
        QTest::newRow("head not ended")
            << QByteArray("GET /v1/apps HTTP/1.1\r\nHost: x\r\n") << incomplete << QString()
            << QString() << QString() << QByteArray();
        // Six of the ten announced bytes are there, so the parser must ask for more instead of
        // handing over a short body.
        QTest::newRow("body not all there")
            << QByteArray("POST /v1/apps/open HTTP/1.1\r\nContent-Length: 10\r\n\r\n{\"id\":")
            << incomplete << QString() << QString() << QString() << QByteArray();
        QTest::newRow("bytes past the body ignored")
            << QByteArray("POST /p HTTP/1.1\r\ncontent-length: 4\r\n\r\nabcdef") << complete
            << QString() << "POST"
            << "/p" << QByteArray("abcd");
        QTest::newRow("signed length")
            << QByteArray("POST /p HTTP/1.1\r\nContent-Length: +2\r\n\r\nab") << complete
            << QString() << "POST"
            << "/p" << QByteArray("ab");
        // "12abc" is not read as 12. The length becomes 0, so the request is complete at once and
        // "xyz" counts as surplus bytes.
        QTest::newRow("unreadable length counts 0")
            << QByteArray("POST /p HTTP/1.1\r\nContent-Length: 12abc\r\n\r\nxyz") << complete
            << QString() << "POST"
            << "/p" << QByteArray();
        QTest::newRow("body need not be text")
            << QByteArray("POST /p HTTP/1.1\r\nContent-Length: 2\r\n\r\n\xff\xfe") << complete
            << QString() << "POST"
            << "/p" << QByteArray("\xff\xfe");
        QTest::newRow("one piece in the request line")
            << QByteArray("GET\r\n\r\n") << refused << "bad request" << QString() << QString()
            << QByteArray();
        QTest::newRow("empty request line") << QByteArray("\r\n\r\n") << refused << "bad request"
                                            << QString() << QString() << QByteArray();
        // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue one, so the head does not
        // decode.
        QTest::newRow("head not UTF-8")
            << QByteArray("GET /v1/\xc3\x28 HTTP/1.1\r\n\r\n") << refused << "bad request"
            << QString() << QString() << QByteArray();
        QTest::newRow("negative length")
            << QByteArray("POST /p HTTP/1.1\r\nContent-Length: -1\r\n\r\n") << refused
            << "bad request" << QString() << QString() << QByteArray();
        QTest::newRow("minus zero is zero")
            << QByteArray("POST /p HTTP/1.1\r\nContent-Length: -0\r\n\r\n") << complete << QString()
            << "POST"
            << "/p" << QByteArray();
        // 1048577 is 1024 * 1024 + 1. No body byte follows, so the refusal rests on the announced
        // length alone and nothing has to be buffered first.
        QTest::newRow("length past 1 MiB")
            << QByteArray("POST /p HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n") << refused
            << "request body too large" << QString() << QString() << QByteArray();
        // This number does not fit in 64 bits. It must count as too large and not fall into the
        // unreadable case above, which would accept the request with an empty body.
        QTest::newRow("length past any integer")
            << QByteArray("POST /p HTTP/1.1\r\nContent-Length: 99999999999999999999999999\r\n\r\n")
            << refused << "request body too large" << QString() << QString() << QByteArray();
        // The 16384 padding bytes plus the request line exceed the limit. Refusing before the
        // blank line arrives keeps an endless head from being collected as Incomplete.
        QTest::newRow("head past 16 KiB, not ended")
            << QByteArray("GET /p HTTP/1.1\r\nX-Pad: " + QByteArray(16 * 1024, 'a')) << refused
            << "request head too large" << QString() << QString() << QByteArray();
        QTest::newRow("head past 16 KiB, ended")
            << QByteArray("GET /p HTTP/1.1\r\nX-Pad: " + QByteArray(16 * 1024, 'a') + "\r\n\r\n")
            << refused << "request head too large" << QString() << QString() << QByteArray();
    }

    void readsHeadAndAnnouncedBody()
    {
        QFETCH(QByteArray, received);
        QFETCH(int, outcome);
        QFETCH(QString, error);

        const MiniAppGatewayRequest request = MiniAppGatewayRequest::parse(received);
        QCOMPARE(int(request.outcome), outcome);
        QCOMPARE(request.error, error);
        // For the other outcomes the method, path and body columns are only fillers and are not
        // compared.
        if (request.outcome != Outcome::Complete)
            return;
        QTEST(request.method, "method");
        QTEST(request.path, "path");
        QTEST(request.body, "body");
    }

    void fullBodyAtTheLimitIsRead()
    {
        // A body of exactly MaxBodyBytes must pass, so the limit is inclusive.
        const QByteArray body(MiniAppGatewayRequest::MaxBodyBytes, 'b');
        const auto request
            = MiniAppGatewayRequest::parse("POST /p HTTP/1.1\r\nContent-Length: "
                                           + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QCOMPARE(request.outcome, Outcome::Complete);
        QCOMPARE(request.body.size(), body.size());
    }

    void headerNamesAnyCaseValuesTrimmedLaterWins()
    {
        // Four lines leave two entries. Names are trimmed and lower-cased, so the first and third
        // share a key and "second" replaces "first"; the line without a colon is skipped without
        // spoiling the request.
        const auto request = withHeaders("  X-Brimlet-TOKEN \t:  first  \r\n"
                                         "no colon here\r\n"
                                         "x-brimlet-token: second\r\n"
                                         "X-Empty:\r\n");
        QCOMPARE(request.outcome, Outcome::Complete);
        QCOMPARE(request.headers.value(QStringLiteral("x-brimlet-token")),
                 QStringLiteral("second"));
        // Checked with contains because value would return an empty string for a missing key as
        // well.
        QVERIFY(request.headers.contains(QStringLiteral("x-empty")));
        QCOMPARE(request.headers.size(), 2);
    }

    void tokenRule_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<bool>("authorized");

        const QByteArray token = Token.toUtf8();
        QTest::newRow("bearer") << "Authorization: Bearer " + token + "\r\n" << true;
        QTest::newRow("custom header") << "X-Brimlet-Token: " + token + "\r\n" << true;
        QTest::newRow("no token") << QByteArray("Host: x\r\n") << false;
        QTest::newRow("wrong custom token") << QByteArray("X-Brimlet-Token: nope\r\n") << false;
        QTest::newRow("custom token in another case") << "X-Brimlet-Token: " + token.toLower()
                + "\r\n" << false;
        // Once a Bearer value is present the custom header is not consulted, neither to rescue a
        // wrong token nor to veto a right one.
        QTest::newRow("bearer decides alone: wrong bearer, right custom")
            << "Authorization: Bearer nope\r\nX-Brimlet-Token: " + token + "\r\n"
            << false;
        QTest::newRow("bearer decides alone: right bearer, wrong custom")
            << "Authorization: Bearer " + token + "\r\nX-Brimlet-Token: nope\r\n"
            << true;
        QTest::newRow("other scheme falls back to the custom header")
            << "Authorization: Basic abc\r\nX-Brimlet-Token: " + token + "\r\n"
            << true;
        // The scheme is compared with its case, so "bearer" is treated like Basic and the custom
        // header grants access. The next row takes that header away and is denied.
        QTest::newRow("lower-case scheme is another scheme") << "Authorization: bearer " + token
                + "\r\nX-Brimlet-Token: " + token + "\r\n" << true;
        QTest::newRow("lower-case scheme alone") << "Authorization: bearer " + token + "\r\n"
                                                 << false;
        // Trimming touches only the ends of a header value, so the second space stays in front of
        // the token and spoils the match.
        QTest::newRow("two spaces after Bearer") << "Authorization: Bearer  " + token + "\r\n"
                                                 << false;
        QTest::newRow("token with a byte more") << "X-Brimlet-Token: " + token + "0\r\n" << false;
        QTest::newRow("empty bearer") << QByteArray("Authorization: Bearer \r\n") << false;
    }

    void tokenRule()
    {
        QFETCH(QByteArray, headers);
        const auto request = withHeaders(headers);
        // Checked first so that a head that failed to parse cannot pass for a denied token.
        QCOMPARE(request.outcome, Outcome::Complete);
        QTEST(request.isAuthorized(Token), "authorized");
    }

    void anEmptyTokenAuthorisesNothing()
    {
        // Two empty strings are equal, so a plain comparison would let everyone in when no token
        // is set. Both the request check and the comparison beneath it must rule this out.
        QVERIFY(!withHeaders("X-Brimlet-Token: \r\n").isAuthorized(QString()));
        QVERIFY(!MiniAppGatewayToken::matches("", ""));
    }

    void tokensAreNewUpperCaseHex()
    {
        const QString first = MiniAppGatewayToken::generate();
        const QString second = MiniAppGatewayToken::generate();
        // 32 hex digits carry 128 bits. Upper case matters because tokens are compared with their
        // case.
        static const QRegularExpression form(QStringLiteral("^[0-9A-F]{32}$"));
        QVERIFY2(form.match(first).hasMatch(), qPrintable(first));
        QVERIFY(first != second);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMiniAppGatewayRequest)
#include "tst_miniappgatewayrequest.moc"
