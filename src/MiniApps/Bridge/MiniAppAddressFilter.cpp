/*
 * Judges an address against two fixed tables of subnets, one for each IP version. A null address
 * counts as blocked, and an IPv6 address that carries an IPv4 one is judged by the IPv4 table
 * alone.
 */
#include "MiniAppAddressFilter.h"

#include <array>

namespace {

struct Subnet
{
    const char *network;
    int prefix;
};

constexpr std::array BlockedV4 {
    Subnet {"0.0.0.0", 8}, // "this network"; 0.0.0.0 reaches this computer
    Subnet {"10.0.0.0", 8},     Subnet {"100.64.0.0", 10}, // shared carrier space
    Subnet {"127.0.0.0", 8},    Subnet {"169.254.0.0", 16}, Subnet {"172.16.0.0", 12},
    Subnet {"192.168.0.0", 16}, Subnet {"224.0.0.0", 4},
};

constexpr std::array BlockedV6 {
    Subnet {"::", 128},    Subnet {"::1", 128},  Subnet {"fc00::", 7},
    Subnet {"fe80::", 10}, Subnet {"ff00::", 8},
};

bool inAny(const QHostAddress &address, const auto &subnets)
{
    for (const Subnet &subnet : subnets) {
        if (address.isInSubnet(QHostAddress(QString::fromLatin1(subnet.network)), subnet.prefix))
            return true;
    }
    return false;
}

} // namespace

bool MiniAppAddressFilter::isBlocked(const QHostAddress &address)
{
    if (address.isNull())
        return true;
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return inAny(address, BlockedV4);

    // ::ffff:a.b.c.d and the older ::a.b.c.d reach the IPv4 address inside.
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    const bool mapped = std::all_of(bytes.c, bytes.c + 10, [](quint8 b) { return b == 0; })
        && bytes[10] == 0xff && bytes[11] == 0xff;
    // :: and ::1 have the same twelve zero bytes but carry no IPv4 address, so they are left to
    // the IPv6 table.
    const bool compatible = std::all_of(bytes.c, bytes.c + 12, [](quint8 b) { return b == 0; })
        && !(bytes[12] == 0 && bytes[13] == 0 && bytes[14] == 0 && bytes[15] <= 1);
    if (mapped || compatible) {
        const quint32 v4 = (quint32(bytes[12]) << 24) | (quint32(bytes[13]) << 16)
            | (quint32(bytes[14]) << 8) | quint32(bytes[15]);
        return inAny(QHostAddress(v4), BlockedV4);
    }
    return inAny(address, BlockedV6);
}
