#include "MiniAppGatewayToken.h"

#include <QUuid>

QString MiniAppGatewayToken::generate()
{
    // QUuid draws version-4 UUIDs from the system's cryptographic random source.
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

bool MiniAppGatewayToken::matches(QByteArrayView presented, QByteArrayView token)
{
    // Every byte of the presented text is visited whatever it holds; a length that differs only
    // decides the result at the end.
    unsigned char difference = presented.size() == token.size() ? 0 : 1;
    for (qsizetype i = 0; i < presented.size(); ++i) {
        const char expected = token.isEmpty() ? '\0' : token[i % token.size()];
        difference |= static_cast<unsigned char>(presented[i] ^ expected);
    }
    return difference == 0 && !token.isEmpty();
}
