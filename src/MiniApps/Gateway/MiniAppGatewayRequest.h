#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

// One request to the desktop-assistant gateway, read from the bytes a connection has received so
// far: the head (request line and headers) and, once all of it has arrived, the body the
// "content-length" header announces. Pure: nothing here touches a socket.
struct MiniAppGatewayRequest
{
    // Bounds on what one connection may make the gateway hold: a head larger than this, or a
    // body announced larger than that, is refused at once instead of being buffered.
    static constexpr qsizetype MaxHeadBytes = 16 * 1024;
    static constexpr qsizetype MaxBodyBytes = 1024 * 1024;

    enum class Outcome {
        Incomplete, // the head or the announced body has not all arrived: read more
        Refused, // answer 400 with `error`
        Complete,
    };

    Outcome outcome = Outcome::Incomplete;
    QString error; // why a request was refused

    QString method; // as sent, case kept
    QString path; // the target without its query
    // Header names in lower case with their trimmed values; a later line of the same name wins.
    QHash<QString, QString> headers;
    QByteArray body; // exactly the announced number of bytes

    static MiniAppGatewayRequest parse(QByteArrayView received);

    // The token rule: an "authorization" value that begins with "Bearer " decides alone (the rest
    // must be the token); otherwise the "x-brimlet-token" value must be the token. Compared in
    // constant time.
    bool isAuthorized(const QString &token) const;
};
