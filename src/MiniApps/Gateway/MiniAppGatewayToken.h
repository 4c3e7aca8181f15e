#pragma once

#include <QByteArrayView>
#include <QString>

// The secret a request to the gateway must carry: new at every start, never built in.
class MiniAppGatewayToken
{
public:
    MiniAppGatewayToken() = delete;

    // A random UUID without its dashes: 32 upper-case hexadecimal digits.
    static QString generate();

    // Whether `presented` equals `token`, in a time that depends on the lengths alone, never on
    // where the first differing byte is.
    static bool matches(QByteArrayView presented, QByteArrayView token);
};
