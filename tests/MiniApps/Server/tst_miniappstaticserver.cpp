/*
 * Checks the mini-apps' static file server from two sides: its helpers (head parser, response
 * builder, type table, path cleaning, host names) are called directly, and running servers are
 * driven over plain loopback sockets. Before each test, and each data row, init() lays out a new
 * temporary folder tree and starts a server over it; cleanup() takes both down again. Most socket
 * tests send a head, collect bytes until the server closes the connection, and take the answer
 * apart with the small helpers at the top. Tests of connection limits start a second server over
 * the same tree, with limits chosen so that only the one under test can explain the result.
 */
#include "../MiniAppTestSupport.h"
#include "MiniApps/MiniAppOrigin.h"
#include "MiniApps/Server/MiniAppStaticRequest.h"
#include "MiniApps/Server/MiniAppStaticResponse.h"
#include "MiniApps/Server/MiniAppStaticServer.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace MiniAppTest;
using namespace std::chrono_literals;
using Outcome = MiniAppStaticRequest::Outcome;

namespace {

// An answer with no line break, such as the "no connection" text of exchangeAsIs(), gives an empty
// line here, because left() with -1 returns nothing. A failed connection therefore shows up as a
// wrong status.
QByteArray statusLine(const QByteArray &response)
{
    return response.left(response.indexOf("\r\n"));
}

QByteArray bodyOf(const QByteArray &response)
{
    // Only the first empty line ends the head, so a body may hold empty lines of its own. The
    // check for -1 matters: without it a cut-off head would be returned from its fourth byte on as
    // if it were a body.
    const qsizetype end = response.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : response.mid(end + 4);
}

// All the server sends on the socket until it closes it (or goes quiet for 5 s).
QByteArray receiveUntilClosed(QTcpSocket &socket)
{
    // waitForReadyRead() blocks without running this thread's event loop, so this works only
    // because the server does its work on another thread. A server living on the test's thread
    // would stay silent until the wait ran out.
    QByteArray received;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        received += socket.readAll();
    // The last bytes can arrive together with the close, which ends the loop before they are read;
    // they are still in the socket's buffer.
    return received + socket.readAll();
}

// Value of the first header line with exactly this name, letter case included. A missing header
// and an empty one both give an empty array, which lets a test assert absence by comparing with
// QByteArray().
QByteArray header(const QByteArray &response, const QByteArray &name)
{
    // Splitting at '\n' leaves a '\r' at the end of each line, which trimmed() removes. For
    // "Content-Type: text/plain\r" the value starts at 12 + 2 = 14.
    for (const QByteArray &line : response.left(response.indexOf("\r\n\r\n")).split('\n')) {
        if (line.startsWith(name + ": "))
            return line.mid(name.size() + 2).trimmed();
    }
    return {};
}

} // namespace

// The server under test and its folder are rebuilt for each row, so a test may add files, stop the
// server or leave connections half open without touching the next one.
class TestMiniAppStaticServer : public QObject
{
    Q_OBJECT

private:
    // Declared before the server so that it is also destroyed after it: the server's root callback
    // reads this pointer.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MiniAppStaticServer> m_server;

    // A folder inside the temporary one, not the temporary one itself, so that a file can lie next
    // to the root and still be removed with it.
    QString root() const { return m_dir->filePath(QStringLiteral("MiniApps")); }

    // A request head as the page of the app named by the target's first piece sends it: with
    // that app's host, unless the request names a host of its own.
    QByteArray withAppHost(const QByteArray &request) const
    {
        // Bytes without a complete request line go out unchanged. So does a request with a Host
        // line in any letter case, since a second one would blur what is being tested.
        const qsizetype lineEnd = request.indexOf("\r\n");
        if (lineEnd < 0 || request.toLower().contains("\r\nhost:"))
            return request;
        // For "GET /notes/index.html?v=3 HTTP/1.1" the target is "/notes/index.html?v=3" and the
        // app "notes". Escapes are not decoded, so the app's name has to be written plainly and be
        // followed by a real slash. A target of "/" or "//" gives an empty name.
        const QList<QByteArray> parts = request.left(lineEnd).split(' ');
        const QByteArray target = parts.size() > 1 ? parts.at(1) : QByteArray();
        const QString app = QString::fromUtf8(target.mid(1).split('/').first());
        // The Host line goes in right after the request line, so the remaining headers, a missing
        // end of the head and a body all stay as the row wrote them.
        return request.left(lineEnd + 2) + "Host: " + MiniAppOrigin::hostFor(app).toUtf8() + ':'
            + QByteArray::number(m_server->port()) + "\r\n" + request.mid(lineEnd + 2);
    }

    // Sends the bytes in one piece on a raw connection and returns all the server sent until
    // it closed the connection.
    QByteArray exchange(const QByteArray &request) { return exchangeAsIs(withAppHost(request)); }
    // For requests whose Host line, or lack of one, is the point of the test; exchange() would add
    // a line where there is none.
    QByteArray exchangeAsIs(const QByteArray &request)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server->port());
        if (!socket.waitForConnected(5000))
            return "no connection";
        // write() only fills Qt's buffer; flush() hands the bytes to the system before the
        // blocking read starts.
        socket.write(request);
        socket.flush();
        return receiveUntilClosed(socket);
    }

    // The server notices a closed connection a little after the client does, so the count is
    // polled for up to 5 s instead of being read once.
    bool waitForNoConnections()
    {
        return QTest::qWaitFor([this] { return m_server->openConnectionCount() == 0; }, 5000);
    }

private Q_SLOTS:
    // Each file or link below stands for one case of the tests. A failed QVERIFY in here keeps the
    // test function from running.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        writeFile(root() + QStringLiteral("/notes/index.html"), "<!doctype html><h1>Notes</h1>");
        writeFile(root() + QStringLiteral("/notes/APP.JS"), "let a = 1;");
        writeFile(root() + QStringLiteral("/notes/song.mp3"), "ID3");
        writeFile(root() + QStringLiteral("/notes/pages/main page.html"), "<p>page</p>");
        writeFile(root() + QStringLiteral("/notes/%zz"), "literal");
        writeFile(root() + QStringLiteral("/other/a.js"), "other app");
        writeFile(root() + QStringLiteral("/stray.txt"), "not in an app");
        writeFile(m_dir->filePath(QStringLiteral("secret.txt")), "outside the root");
        // The target lies inside the root but in another app's folder. A check against the root
        // alone would let it pass; the expected 403 needs a check against the app's own folder.
        QFile::link(root() + QStringLiteral("/other/a.js"),
                    root() + QStringLiteral("/notes/borrowed.js"));
        QFile::link(m_dir->filePath(QStringLiteral("secret.txt")),
                    root() + QStringLiteral("/notes/secret.txt"));
        // Here the app folder itself is the link and leads to the root's parent, where secret.txt
        // lies. The file is thus inside the "app" once the link is followed, yet outside the root.
        QFile::link(m_dir->path(), root() + QStringLiteral("/linked"));
        // The short idle time lets the tests of silent clients finish quickly. It also binds the
        // other tests that use this server: what they do before a head is complete has to stay
        // well under a second.
        m_server = std::make_unique<MiniAppStaticServer>(
            [this] { return root(); }, MiniAppStaticServer::Limits {.idleTimeout = 1000ms});
        // Port 0 is what the server reports when it is not listening, so a real port is part of a
        // successful start.
        MiniAppStaticServerError error;
        QVERIFY2(m_server->ensureStarted(root(), &error), qPrintable(error.description()));
        QVERIFY(m_server->port() != 0);
    }
    void cleanup()
    {
        // The server goes first: it may still call root(), which reads m_dir, and may still have
        // files of the folder open.
        m_server.reset();
        m_dir.reset();
    }

    // The head parser on its own, byte for byte.
    void requestHeads_data()
    {
        // Status is 0 for heads that are not refused, and the pieces are empty for those that
        // yield no file. The outcome is carried as an int, so a failed comparison prints plain
        // numbers.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("pieces");
        const int incomplete = int(Outcome::Incomplete), refused = int(Outcome::Refused),
                  file = int(Outcome::File);
        const auto get = [](const QByteArray &target) {
            return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        };
        QTest::newRow("no empty line yet")
            << QByteArray("GET /notes/index.html HTTP/1.1\r\nHost: x\r\n") << incomplete << 0
            << QStringList();
        QTest::newRow("query ignored")
            << get("/notes/index.html?v=3") << file << 0 << QStringList {"notes", "index.html"};
        // A request line without an HTTP version, and a head without a single header, are
        // accepted.
        QTest::newRow("request line only")
            << QByteArray("GET /notes/a.js\r\n\r\n") << file << 0 << QStringList {"notes", "a.js"};
        QTest::newRow("body after the head ignored") << get("/notes/a.js") + "GET /other HTTP/1.1"
                                                     << file << 0 << QStringList {"notes", "a.js"};
        // "/" names no piece at all and is simply not found, while "//" holds an empty piece,
        // which makes the path itself invalid: 404 against 403.
        QTest::newRow("slash only") << get("/") << refused << 404 << QStringList();
        QTest::newRow("two slashes") << get("//") << refused << 403 << QStringList();
        QTest::newRow("POST") << QByteArray("POST /notes/index.html HTTP/1.1\r\n\r\n") << refused
                              << 405 << QStringList();
        QTest::newRow("HEAD") << QByteArray("HEAD /notes/index.html HTTP/1.1\r\n\r\n") << refused
                              << 405 << QStringList();
        // Methods are compared with letter case, so "get" counts as another method. The next row
        // gets the same 405: the lone "GET" has no target after it, and it is not reported as a
        // malformed request.
        QTest::newRow("lower-case get") << QByteArray("get /notes/index.html HTTP/1.1\r\n\r\n")
                                        << refused << 405 << QStringList();
        QTest::newRow("method only")
            << QByteArray("GET\r\n\r\n") << refused << 405 << QStringList();
        QTest::newRow("dot-dot") << get("/notes/../other/a.js") << refused << 403 << QStringList();
        // Pieces are judged after decoding: "%2e%2e" becomes ".." and is refused like the plain
        // spelling above. A single dot is refused as well, not skipped.
        QTest::newRow("encoded dots") << get("/notes/%2e%2e/x") << refused << 403 << QStringList();
        QTest::newRow("encoded dot") << get("/notes/%2E/x") << refused << 403 << QStringList();
        QTest::newRow("colon") << get("/a:b/c") << refused << 403 << QStringList();
        QTest::newRow("encoded colon") << get("/notes/c%3A/x") << refused << 403 << QStringList();
        QTest::newRow("backslash")
            << get("/notes\\..\\other/a.js") << refused << 403 << QStringList();
        QTest::newRow("encoded backslash")
            << get("/notes/%5c..%5cother") << refused << 403 << QStringList();
        // "%2F" is decoded before the path is split, so it separates pieces like a plain slash:
        // "notes%2Fjs%2fa.js" gives notes, js and a.js. The next row follows from that order:
        // "notes%2F..%2Fother" has a piece "..", which splitting first would have hidden inside a
        // longer name.
        QTest::newRow("encoded slash separates")
            << get("/notes%2Fjs%2fa.js") << file << 0 << QStringList {"notes", "js", "a.js"};
        QTest::newRow("encoded slash before dots")
            << get("/notes%2F..%2Fother") << refused << 403 << QStringList();
        // Control characters are refused whether escaped or raw. The rows cover NUL, CR and LF,
        // tab, DEL and, from the range above ASCII, U+0085, which UTF-8 writes as C2 85.
        QTest::newRow("NUL") << get("/notes/a%00.js") << refused << 403 << QStringList();
        QTest::newRow("line break")
            << get("/notes/a%0d%0aSet-Cookie:x") << refused << 403 << QStringList();
        QTest::newRow("raw tab") << get("/notes/a\tb") << refused << 403 << QStringList();
        QTest::newRow("DEL") << get("/notes/a%7F") << refused << 403 << QStringList();
        QTest::newRow("C1 control") << get("/notes/a%C2%85") << refused << 403 << QStringList();
        // "zz" is not hexadecimal, so the percent sign stays an ordinary character of the name and
        // the request is not refused.
        QTest::newRow("bad escape kept literally")
            << get("/notes/%zz") << file << 0 << QStringList {"notes", "%zz"};
        // C0 AE is an overlong form of '.', which UTF-8 forbids. The escapes stay as text, so the
        // piece is a strange but harmless name and does not turn into "..".
        QTest::newRow("overlong dot kept literally") << get("/notes/%C0%AE%C0%AE/x") << file << 0
                                                     << QStringList {"notes", "%C0%AE%C0%AE", "x"};
        QTest::newRow("UTF-8 name") << get("/notes/%D0%B4%D0%B0.js") << file << 0
                                    << QStringList {"notes", QStringLiteral("да.js")};
        // Raw bytes are held to a stricter rule than escapes: a head that is not valid UTF-8 is
        // refused with 400 as a whole, before its path matters. The next row sends raw the same
        // overlong dots that are kept literally when escaped.
        QTest::newRow("head not UTF-8")
            << QByteArray("GET /notes/\xff.js HTTP/1.1\r\n\r\n") << refused << 400 << QStringList();
        QTest::newRow("overlong UTF-8 in the head")
            << QByteArray("GET /\xc0\xae\xc0\xae/x HTTP/1.1\r\n\r\n") << refused << 400
            << QStringList();
        // The filler alone is longer than the cap, so both rows using it are over the limit
        // wherever the request line ends.
        const QByteArray filler
            = "X-Fill: " + QByteArray(MiniAppStaticRequest::MaxHeadBytes, 'f') + "\r\n";
        // Without an empty line this would otherwise be Incomplete; past the cap it has to be
        // refused, or a client could make the server collect bytes without end.
        QTest::newRow("endless head")
            << "GET /notes/a.js HTTP/1.1\r\n" + filler << refused << 400 << QStringList();
        QTest::newRow("head over the cap") << "GET /notes/a.js HTTP/1.1\r\n" + filler + "\r\n"
                                           << refused << 400 << QStringList();
        const QByteArray line = "GET /notes/a.js HTTP/1.1\r\n";
        // The 3 stands for "X: ". The request line is 26 bytes, so 26 + 3 + (MaxHeadBytes - 29)
        // gives exactly MaxHeadBytes. The empty line that ends the head comes on top, so the row
        // also fixes that those four bytes do not count towards the cap.
        const QByteArray padded
            = line + "X: " + QByteArray(MiniAppStaticRequest::MaxHeadBytes - line.size() - 3, 'p');
        QTest::newRow("head exactly at the cap") << padded + "\r\n\r\n"
                                                 << file << 0 << QStringList {"notes", "a.js"};
    }
    void requestHeads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, outcome);
        QFETCH(int, status);
        QFETCH(QStringList, pieces);
        // parse() needs nothing but the bytes, so no connection is involved; the running server
        // has its own rows further down.
        const MiniAppStaticRequest request = MiniAppStaticRequest::parse(bytes);
        QCOMPARE(int(request.outcome), outcome);
        QCOMPARE(request.status, status);
        QCOMPARE(request.pieces, pieces);
    }

    void responsesAreBuiltExactly()
    {
        // The whole answer is compared, so the order of the headers is fixed too. Content-Length
        // counts the body's bytes, 2 for "hi".
        QCOMPARE(MiniAppStaticResponse::http(200, "hi", QStringLiteral("text/plain")),
                 QByteArray("HTTP/1.1 200 OK\r\n"
                            "Content-Type: text/plain\r\n"
                            "Content-Length: 2\r\n"
                            "Connection: close\r\n"
                            "Cache-Control: no-cache\r\n"
                            "\r\n"
                            "hi"));
        // An empty body is allowed, and 500 is sent with the bare phrase "Error". The body of
        // error() is the status phrase, which the socket tests rely on for each refusal.
        QCOMPARE(statusLine(MiniAppStaticResponse::http(500, {}, QStringLiteral("x"))),
                 QByteArray("HTTP/1.1 500 Error"));
        QCOMPARE(bodyOf(MiniAppStaticResponse::error(405)), QByteArray("Method Not Allowed"));
    }

    // Extensions match in any letter case and come without the dot. The text formats name their
    // charset, while svg, grouped with the images here, does not.
    void mimeTypes_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("type");
        QTest::newRow("html") << "html"
                              << "text/html; charset=utf-8";
        QTest::newRow("HTM") << "HTM"
                             << "text/html; charset=utf-8";
        QTest::newRow("css") << "css"
                             << "text/css; charset=utf-8";
        QTest::newRow("Js") << "Js"
                            << "text/javascript; charset=utf-8";
        QTest::newRow("json") << "json"
                              << "application/json; charset=utf-8";
        QTest::newRow("png") << "png"
                             << "image/png";
        QTest::newRow("jpg") << "jpg"
                             << "image/jpeg";
        QTest::newRow("JPEG") << "JPEG"
                              << "image/jpeg";
        QTest::newRow("svg") << "svg"
                             << "image/svg+xml";
        QTest::newRow("woff2") << "woff2"
                               << "font/woff2";
        // An extension the table does not hold and an empty one both fall back to the general
        // binary type.
        QTest::newRow("mp3") << "mp3"
                             << "application/octet-stream";
        QTest::newRow("none") << ""
                              << "application/octet-stream";
    }
    void mimeTypes()
    {
        QFETCH(QString, extension);
        QFETCH(QString, type);
        QCOMPARE(MiniAppStaticResponse::mimeType(extension), type);
    }

    // Unlike the request parser, which refuses a path with a bad piece, this cleaning drops the
    // piece and keeps the rest. The whole piece goes, not just the bad character: "a:b/c" becomes
    // "c", not "ab/c".
    void sanitizedComponents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sanitized");
        QTest::newRow("dot-dot and doubled slash") << "../a//b"
                                                   << "a/b";
        QTest::newRow("colon piece dropped") << "a:b/c"
                                             << "c";
        QTest::newRow("backslash piece dropped") << "x\\y/z/./w"
                                                 << "z/w";
        // Nothing usable leaves an empty text, so a caller has to check for that.
        QTest::newRow("nothing left") << "../.."
                                      << "";
    }
    void sanitizedComponents()
    {
        QFETCH(QString, text);
        QFETCH(QString, sanitized);
        QCOMPARE(MiniAppStaticServer::sanitizePathComponent(text), sanitized);
    }

    // Raw requests to the running server: status line, content type and body.
    void servedOverRawSockets_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("body");
        // These heads carry no Host line; exchange() adds the one of the app in the target, so a
        // 403 below comes from the path and not from a wrong host.
        const auto get
            = [](const QByteArray &target) { return "GET " + target + " HTTP/1.1\r\n\r\n"; };
        const QByteArray html = "text/html; charset=utf-8", plain = "text/plain";
        QTest::newRow("entry with a query")
            << get("/notes/index.html?v=3") << QByteArray("HTTP/1.1 200 OK") << html
            << QByteArray("<!doctype html><h1>Notes</h1>");
        QTest::newRow("upper-case extension")
            << get("/notes/APP.JS") << QByteArray("HTTP/1.1 200 OK")
            << QByteArray("text/javascript; charset=utf-8") << QByteArray("let a = 1;");
        QTest::newRow("unknown type")
            << get("/notes/song.mp3") << QByteArray("HTTP/1.1 200 OK")
            << QByteArray("application/octet-stream") << QByteArray("ID3");
        QTest::newRow("encoded space")
            << get("/notes/pages/main%20page.html") << QByteArray("HTTP/1.1 200 OK") << html
            << QByteArray("<p>page</p>");
        QTest::newRow("missing file")
            << get("/notes/nope.js") << QByteArray("HTTP/1.1 404 Not Found") << plain
            << QByteArray("Not Found");
        // A folder is neither listed nor answered with its index.html; the file has to be named.
        QTest::newRow("app folder itself") << get("/notes") << QByteArray("HTTP/1.1 404 Not Found")
                                           << plain << QByteArray("Not Found");
        // The file exists, but directly in the root and so in no app. It is reported as not found,
        // giving no hint that it is there.
        QTest::newRow("file beside the apps")
            << get("/stray.txt") << QByteArray("HTTP/1.1 404 Not Found") << plain
            << QByteArray("Not Found");
        QTest::newRow("root") << get("/") << QByteArray("HTTP/1.1 404 Not Found") << plain
                              << QByteArray("Not Found");
        QTest::newRow("double slash") << get("//") << QByteArray("HTTP/1.1 403 Forbidden") << plain
                                      << QByteArray("Forbidden");
        QTest::newRow("traversal")
            << get("/notes/../other/a.js") << QByteArray("HTTP/1.1 403 Forbidden") << plain
            << QByteArray("Forbidden");
        QTest::newRow("encoded traversal out of the root")
            << get("/notes/%2e%2e/%2e%2e/secret.txt") << QByteArray("HTTP/1.1 403 Forbidden")
            << plain << QByteArray("Forbidden");
        // For the three link rows the path is well formed and the file can be reached on disk, so
        // the refusal comes from where the link leads.
        QTest::newRow("link to another app")
            << get("/notes/borrowed.js") << QByteArray("HTTP/1.1 403 Forbidden") << plain
            << QByteArray("Forbidden");
        QTest::newRow("link out of the root")
            << get("/notes/secret.txt") << QByteArray("HTTP/1.1 403 Forbidden") << plain
            << QByteArray("Forbidden");
        QTest::newRow("app folder that is a link out")
            << get("/linked/secret.txt") << QByteArray("HTTP/1.1 403 Forbidden") << plain
            << QByteArray("Forbidden");
        QTest::newRow("control character")
            << get("/notes/index.html%00") << QByteArray("HTTP/1.1 403 Forbidden") << plain
            << QByteArray("Forbidden");
        QTest::newRow("POST") << QByteArray(
            "POST /notes/index.html HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc")
                              << QByteArray("HTTP/1.1 405 Method Not Allowed") << plain
                              << QByteArray("Method Not Allowed");
        QTest::newRow("not UTF-8")
            << QByteArray("GET /notes/\xfe HTTP/1.1\r\n\r\n")
            << QByteArray("HTTP/1.1 400 Bad Request") << plain << QByteArray("Bad Request");
        // The head has no end, yet an answer is expected: passing the cap is answered at once,
        // whereas a short unfinished head is closed in silence.
        QTest::newRow("huge head")
            << "GET /notes/index.html HTTP/1.1\r\nX: " + QByteArray(20000, 'x')
            << QByteArray("HTTP/1.1 400 Bad Request") << plain << QByteArray("Bad Request");
    }
    void servedOverRawSockets()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body);
        // Refusals are held to the same form as served files: a type, an exact length and
        // "Connection: close".
        const QByteArray response = exchange(request);
        QCOMPARE(statusLine(response), status);
        QCOMPARE(header(response, "Content-Type"), type);
        QCOMPARE(header(response, "Content-Length"), QByteArray::number(body.size()));
        QCOMPARE(header(response, "Connection"), QByteArray("close"));
        QCOMPARE(bodyOf(response), body);
        // The client's socket is gone by now, so a count that stays above zero means that the
        // server kept a finished exchange.
        QVERIFY(waitForNoConnections());
    }

    void headSplitOverSegmentsIsAnsweredOnceComplete()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server->port());
        QVERIFY(socket.waitForConnected(5000));
        // The cuts fall inside the target, after the request line, and inside the closing
        // "\r\n\r\n", of which only the last "\n" is held back. A parser that looked at each
        // segment alone would miss that end.
        for (const QByteArray &part :
             {QByteArray("GET /notes/in"), QByteArray("dex.html HTTP/1.1\r\n"),
              "Host: notes.localhost:" + QByteArray::number(m_server->port()) + "\r\n\r"}) {
            socket.write(part);
            QVERIFY(socket.waitForBytesWritten(5000));
            // The three waits add up to about 150 ms, well under the idle time of 1 s. Longer
            // waits here could get the connection closed before the head is complete.
            QVERIFY(!socket.waitForReadyRead(50)); // nothing answered yet
        }
        socket.write("\n");
        const QByteArray received = receiveUntilClosed(socket);
        QCOMPARE(statusLine(received), QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(bodyOf(received), QByteArray("<!doctype html><h1>Notes</h1>"));
    }

    // A client that stops half-way, or never finishes its head, is closed without an answer and
    // leaves no connection behind.
    void slowAndVanishingClientsAreClosed()
    {
        QTcpSocket vanishing;
        vanishing.connectToHost(QHostAddress::LocalHost, m_server->port());
        QVERIFY(vanishing.waitForConnected(5000));
        vanishing.write("GET /notes/index.html HTTP/1.1\r\n");
        QVERIFY(vanishing.waitForBytesWritten(5000));
        // abort() drops the connection at once, with the head half sent and no orderly goodbye.
        vanishing.abort();

        QTcpSocket slow;
        slow.connectToHost(QHostAddress::LocalHost, m_server->port());
        QVERIFY(slow.waitForConnected(5000));
        // Makes sure that the server has taken in at least one connection; otherwise the final
        // count of zero could be met before anything was accepted.
        QVERIFY(QTest::qWaitFor([this] { return m_server->openConnectionCount() >= 1; }, 5000));
        // One byte at a time keeps nothing alive past the idle time.
        for (char c : QByteArray("GET /notes/index.html")) {
            // 21 bytes at 20 ms each take a little over 400 ms, so the loop usually ends before
            // the idle time of 1 s and the wait below sees the close. The early exit covers slower
            // runs.
            slow.write(&c, 1);
            slow.waitForBytesWritten(1000);
            if (slow.state() != QAbstractSocket::ConnectedState)
                break;
            QTest::qWait(20);
        }
        // The state is looked at first because waitForDisconnected() returns false on a socket
        // that is already unconnected.
        QVERIFY(slow.state() == QAbstractSocket::UnconnectedState
                || slow.waitForDisconnected(5000));
        QCOMPARE(slow.readAll(), QByteArray());
        QVERIFY(waitForNoConnections());
    }

    // A server of its own with the given limits over the same folder.
    std::unique_ptr<MiniAppStaticServer> limitedServer(const MiniAppStaticServer::Limits &limits)
    {
        // Runs beside m_server on a port of its own. A failed start gives a null pointer, so
        // callers have to check the result before using it.
        auto server = std::make_unique<MiniAppStaticServer>([this] { return root(); }, limits);
        return server->ensureStarted(root()) ? std::move(server) : nullptr;
    }

    // The pattern repeats every 26 bytes, which does not divide a power of two. Losing one block
    // of 64 KiB shifts the rest by 65536 mod 26 = 16 letters, so a lost or misplaced block changes
    // the content and not only its length.
    static QByteArray bigFile(qint64 size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char('a' + i % 26);
        return bytes;
    }

    // Clients that connect and never ask (or ask a byte at a time) fill at most the cap, and a
    // page's request pushes out the one that has waited longest: it is answered at once, not
    // after the idle time.
    void idleConnectionsMakeRoomForRequests()
    {
        // Twelve clients compete for four places. With an idle time of 10 s none of them can time
        // out within the checks below, so each one that goes was pushed out.
        auto server = limitedServer({.idleTimeout = 10s, .maxConnections = 4});
        QVERIFY(server);
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 12; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->connectToHost(QHostAddress::LocalHost, server->port());
            QVERIFY(idle.back()->waitForConnected(5000));
            idle.back()->write("GET /notes/"); // and no more
        }
        QVERIFY(QTest::qWaitFor([&] { return server->openConnectionCount() == 4; }, 5000));
        // The first client is the oldest and so the first to lose its place, even before the page
        // connects: newcomers push it out without having sent a complete request.
        QVERIFY(QTest::qWaitFor(
            [&] { return idle.front()->state() == QAbstractSocket::UnconnectedState; }, 5000));

        QElapsedTimer clock;
        clock.start();
        QTcpSocket page;
        page.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(page.waitForConnected(5000));
        page.write("GET /notes/index.html HTTP/1.1\r\nHost: notes.localhost\r\n\r\n");
        QCOMPARE(bodyOf(receiveUntilClosed(page)), QByteArray("<!doctype html><h1>Notes</h1>"));
        // Far below the idle time of 10 s, so the page cannot have been waiting for a silent
        // client to time out.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        // The newest silent client is still connected: room is made from the oldest end, and no
        // more clients are closed than needed.
        QCOMPARE(idle.back()->state(), QAbstractSocket::ConnectedState);
        QVERIFY(server->openConnectionCount() <= 4);
    }

    // Only answers under way are never pushed out: when every connection is sending one, the
    // next client waits until one of them is done.
    void answersUnderWayAreNotPushedOut()
    {
        // Far more than the socket buffers on both sides can take in, so an answer to a client
        // that hardly reads stays unfinished for the whole test.
        writeFile(root() + QStringLiteral("/notes/big.bin"), bigFile(32 * 1024 * 1024));
        auto server = limitedServer({.idleTimeout = 10s, .maxConnections = 2});
        QVERIFY(server);
        std::vector<std::unique_ptr<QTcpSocket>> readers;
        for (int i = 0; i < 2; ++i) {
            readers.push_back(std::make_unique<QTcpSocket>());
            readers.back()->setReadBufferSize(4096); // takes the answer only as it is read
            readers.back()->connectToHost(QHostAddress::LocalHost, server->port());
            QVERIFY(readers.back()->waitForConnected(5000));
            readers.back()->write("GET /notes/big.bin HTTP/1.1\r\nHost: notes.localhost\r\n\r\n");
            // The first bytes show that the answer has begun. Before that the connection could
            // still be pushed out, and the test would depend on timing.
            QVERIFY(readers.back()->waitForReadyRead(5000));
        }

        QTcpSocket waiting;
        waiting.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(waiting.waitForConnected(5000)); // the system's queue takes it
        waiting.write("GET /notes/index.html HTTP/1.1\r\nHost: notes.localhost\r\n\r\n");
        // Connecting proves nothing about being served, as the system completes it on its own; the
        // silence shows that no place was free. The readers are checked next, since a place gained
        // by closing one of them would break the rule.
        QVERIFY(!waiting.waitForReadyRead(300));
        for (const auto &reader : readers)
            QCOMPARE(reader->state(), QAbstractSocket::ConnectedState);

        // Dropping one reader frees one place, and the request that was already sent is then
        // answered without the client doing anything more.
        readers.front()->abort();
        QVERIFY(waiting.waitForReadyRead(5000));
        QCOMPARE(bodyOf(receiveUntilClosed(waiting)), QByteArray("<!doctype html><h1>Notes</h1>"));
    }

    // A file goes out a chunk at a time as the client takes it: a client that does not read
    // holds at most about one chunk in the server's memory, and one that reads gets every byte.
    void filesAreSentAsTheClientReads()
    {
        const QByteArray content = bigFile(16 * 1024 * 1024);
        writeFile(root() + QStringLiteral("/notes/big.bin"), content);
        QTcpSocket socket;
        // A small read buffer makes Qt stop taking bytes from the system, so the pressure reaches
        // the server. With the default, unlimited buffer the client would count as reading even
        // without a call to read().
        socket.setReadBufferSize(4096);
        socket.connectToHost(QHostAddress::LocalHost, m_server->port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /notes/big.bin HTTP/1.1\r\nHost: notes.localhost\r\n\r\n");
        QVERIFY(socket.waitForBytesWritten(5000));
        QTest::qWait(500); // not reading
        // The bound is two chunks of 64 KiB, 131072 bytes, against a file of 16 MiB. A server that
        // queued the whole file at once would exceed it more than a hundred times over.
        QVERIFY2(m_server->largestWriteQueue() <= 2 * 64 * 1024,
                 qPrintable(QString::number(m_server->largestWriteQueue())));

        // 0 means no limit, so from here on the client takes the rest as fast as it comes.
        socket.setReadBufferSize(0);
        QByteArray received;
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(20000))
            received += socket.readAll();
        received += socket.readAll();
        QCOMPARE(header(received, "Content-Length"), QByteArray::number(content.size()));
        QVERIFY(bodyOf(received) == content);
        // Asked again because a fast reader calls for many refills, and the bound has to hold
        // during those as well.
        QVERIFY(m_server->largestWriteQueue() <= 2 * 64 * 1024);
    }

    // However steadily a client keeps reading, the exchange ends at the response deadline: a
    // trickle of reads keeps no connection open for long.
    void aSlowReaderIsCutAtTheDeadline()
    {
        writeFile(root() + QStringLiteral("/notes/big.bin"), bigFile(32 * 1024 * 1024));
        // Only the deadline can end this exchange in time: the client keeps reading, and the idle
        // time is far longer.
        auto server = limitedServer({.idleTimeout = 10s, .responseDeadline = 1500ms});
        QVERIFY(server);
        QTcpSocket socket;
        socket.setReadBufferSize(4096);
        socket.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /notes/big.bin HTTP/1.1\r\nHost: notes.localhost\r\n\r\n");
        QElapsedTimer clock;
        clock.start();
        qint64 received = 0;
        // The 8 s limit only keeps a failing run from hanging. The connection is expected to end
        // the loop, by dropping to another state.
        while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 8000) {
            socket.waitForReadyRead(100);
            received += socket.read(1024).size(); // a kilobyte at a time
        }
        // 5 s leaves a slow machine ample room over the deadline of 1.5 s but stays below the idle
        // time of 10 s. The check on the byte count then shows that the answer was cut, not
        // completed.
        QVERIFY2(clock.elapsed() < 5000, "the connection outlived its deadline");
        QVERIFY(received < 32 * 1024 * 1024);
        QVERIFY(QTest::qWaitFor([&] { return server->openConnectionCount() == 0; }, 2000));
    }

    void entryUrlsAddressTheServedFile()
    {
        MiniAppStaticServerError error;
        // The app's id is cleaned first, so "../notes" becomes "notes" in both the host and the
        // path, and the space in the file's name is escaped as "%20".
        const auto url = m_server->entryURL(QStringLiteral("../notes"),
                                            QStringLiteral("pages/main page.html"), &error);
        QVERIFY2(url, qPrintable(error.description()));
        QCOMPARE(url->toString(QUrl::FullyEncoded),
                 QStringLiteral("http://notes.localhost:%1/notes/pages/main%20page.html")
                     .arg(m_server->port()));
        // Sends the URL's own path back to the server, which proves that the two agree on escaping
        // and on the app's host.
        const QByteArray response
            = exchange("GET " + url->path(QUrl::FullyEncoded).toUtf8() + " HTTP/1.1\r\n\r\n");
        QCOMPARE(bodyOf(response), QByteArray("<p>page</p>"));

        // There is no app "x" on disk, so building a URL does not look for the file. The error
        // argument may be left out.
        QCOMPARE(m_server->entryURL(QStringLiteral("../x"), QStringLiteral("index.html"))->path(),
                 QStringLiteral("/x/index.html"));
        // ".." cleans to nothing, and without an app there is no URL to give.
        QVERIFY(!m_server->entryURL(QStringLiteral(".."), QStringLiteral("index.html"), &error));
        QCOMPARE(error.description(), QStringLiteral("Invalid mini-app URL"));
    }

    // Each app is an origin of its own: its files go only to its own host, so neither another
    // app's page nor anything else that finds the port reads them.
    void filesGoOnlyToTheirAppsHost_data()
    {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QByteArray>("status");
        const QByteArray ok = "HTTP/1.1 200 OK", forbidden = "HTTP/1.1 403 Forbidden";
        // The server listens on another port than 1, so this row also fixes that the port in the
        // Host line is not compared.
        QTest::newRow("the app's host and port") << QByteArray("notes.localhost:1") << ok;
        QTest::newRow("any letter case, no port") << QByteArray("Notes.LocalHost") << ok;
        QTest::newRow("another app's host") << QByteArray("other.localhost:1") << forbidden;
        QTest::newRow("the loopback address") << QByteArray("127.0.0.1:1") << forbidden;
        QTest::newRow("localhost") << QByteArray("localhost") << forbidden;
        QTest::newRow("a web site pointed here") << QByteArray("evil.example") << forbidden;
        // The full name has to match; comparing only the end would let this one through.
        QTest::newRow("a name that only ends like it")
            << QByteArray("xnotes.localhost") << forbidden;
        QTest::newRow("no host") << QByteArray() << forbidden;
    }
    void filesGoOnlyToTheirAppsHost()
    {
        QFETCH(QByteArray, host);
        QFETCH(QByteArray, status);
        // The odd spelling checks that the header's name is matched in any letter case. An empty
        // host leaves the line out altogether, which is refused too.
        const QByteArray head = host.isEmpty() ? QByteArray() : "hOsT: " + host + "\r\n";
        // exchange() would fill in the right host on the row that has none and turn its 403 into a
        // 200.
        const QByteArray response
            = exchangeAsIs("GET /notes/index.html HTTP/1.1\r\n" + head + "\r\n");
        QCOMPARE(statusLine(response), status);
        // No other origin is let read an answer, the app's own included in a page elsewhere.
        QCOMPARE(header(response, "Access-Control-Allow-Origin"), QByteArray());
    }

    void appsGetHostsOfTheirOwn_data()
    {
        QTest::addColumn<QString>("appId");
        QTest::addColumn<QString>("host");
        QTest::newRow("a dotted id") << "app.brimlet.examples.radio"
                                     << "app.brimlet.examples.radio.localhost";
        // An empty label cannot be part of a host name, so the id is replaced by "app_" and the
        // first 32 hexadecimal digits of its SHA-256. That label has 36 characters, within the 63
        // that DNS allows.
        QTest::newRow("an empty label")
            << "a..b"
            << QString::fromLatin1(
                   "app_"
                   + QCryptographicHash::hash("a..b", QCryptographicHash::Sha256).toHex().left(32)
                   + ".localhost");
        // An empty host column means that only the general rules in the test are checked, not the
        // exact name.
        QTest::newRow("a label ending in a dash") << "ab-.c"
                                                  << "";
        QTest::newRow("a label over 63 characters") << QString(64, QLatin1Char('a')) << "";
    }
    void appsGetHostsOfTheirOwn()
    {
        QFETCH(QString, appId);
        QFETCH(QString, host);
        const QString made = MiniAppOrigin::hostFor(appId);
        if (!host.isEmpty())
            QCOMPARE(made, host);
        QVERIFY(made.endsWith(QLatin1String(".localhost")));
        // A host made from a hash can be no other id's own: ids never hold "_".
        QVERIFY(made.startsWith(appId + '.') || made.startsWith(QLatin1String("app_")));
        // The made name also has to survive QUrl's own host check, which matters for the hashed
        // form with its underscore.
        QVERIFY(QUrl(QStringLiteral("http://") + made + QStringLiteral(":80/")).isValid());
    }

    void restartsOnANewPortAfterStop()
    {
        const quint16 first = m_server->port();
        // Starting a running server is harmless: it succeeds and keeps its port, so URLs already
        // handed out stay good.
        QVERIFY(m_server->ensureStarted(root())); // running: the same port
        QCOMPARE(m_server->port(), first);
        m_server->stop();
        QCOMPARE(m_server->port(), quint16(0));
        QVERIFY(m_server->ensureStarted(root()));
        // Only a non-zero port is asked for, since the system may hand out any free one. The
        // request after it asks the server for its port again and does not reuse the first.
        QVERIFY(m_server->port() != 0);
        QCOMPARE(statusLine(exchange("GET /notes/index.html HTTP/1.1\r\n\r\n")),
                 QByteArray("HTTP/1.1 200 OK"));
    }
};

// Sockets and timers need only a core application, so the test runs without a display. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestMiniAppStaticServer)
#include "tst_miniappstaticserver.moc"
