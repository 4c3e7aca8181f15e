#pragma once

#include <QHostAddress>

// Which process holds the other end of a TCP connection made on this computer. The kernel's
// socket tables (/proc/net/tcp and tcp6) name the client's socket by its two addresses; the
// process's own open files say whether that socket is one of its own. A server on 127.0.0.1 that
// is meant for this program alone serves only connections this process made.
class LoopbackPeer
{
public:
    LoopbackPeer() = delete;

    // Whether the connection from `peer`:`peerPort` to `local`:`localPort` (as the server sees
    // it) was made by this process. False when the tables cannot be read.
    static bool isThisProcess(const QHostAddress &peer, quint16 peerPort, const QHostAddress &local,
                              quint16 localPort);
};
