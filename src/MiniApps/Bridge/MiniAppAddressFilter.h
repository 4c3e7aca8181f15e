#pragma once

#include <QHostAddress>

// The addresses a mini-app may not reach through the bridge's HTTP: this computer, the local
// network and addresses that are no one's (loopback, private, link-local, unique-local, shared
// carrier space, multicast, unspecified), also when written as IPv4 inside IPv6.
class MiniAppAddressFilter
{
public:
    MiniAppAddressFilter() = delete;

    static bool isBlocked(const QHostAddress &address);
};
