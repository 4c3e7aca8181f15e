#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The heads a forward proxy reads and writes. The web engine asks in two ways: "CONNECT
// host:port" opens a tunnel (https, wss), and a plain http request names its whole address
// ("GET http://host:port/path HTTP/1.1"). A plain request goes on to its server as the server
// expects it: the path alone, the Host of the address, none of the headers meant for the proxy
// or for this hop, and "Connection: close", so that every connection to the proxy carries one
// request to one server; the server's answer says the same to the engine.
class MiniAppProxyHead
{
public:
    MiniAppProxyHead() = delete;

    struct Request
    {
        bool tunnel = false; // CONNECT
        QString host; // a name (lower case, as sent on the wire) or an address without brackets
        quint16 port = 0;
        QByteArray forwarded; // a plain request's head as its server gets it; empty for a tunnel
    };

    // A request head, up to and including the empty line that ends it; none when it is not a
    // proxy request of either kind.
    static std::optional<Request> request(const QByteArray &head);
    // A response head (up to and including its empty line) that closes the connection after it.
    static QByteArray closing(const QByteArray &head);
    // The proxy's own answer: `status` with `text` as the body; the connection ends after it.
    static QByteArray answer(int status, const QString &text);

    static inline const QByteArray End = QByteArrayLiteral("\r\n\r\n");
};
