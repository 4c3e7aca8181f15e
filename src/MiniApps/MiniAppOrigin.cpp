/*
 * Derives an app's host from its id and tests addresses against it. The address builder and the
 * inside test use the same host function and folder form, so a change to either must keep them
 * matching.
 */
#include "MiniAppOrigin.h"

#include <QCryptographicHash>
#include <QStringList>

namespace {

constexpr QLatin1StringView LocalDomain(".localhost");
constexpr qsizetype MaxLabelLength = 63;
constexpr qsizetype HashedHostDigits = 32;

// Capitals are refused because host names ignore case: "App" and "app" would otherwise share a
// host. An id such as "a..b" fails on its empty middle label.
bool readsAsHostName(const QString &appId)
{
    if (appId.isEmpty())
        return false;
    for (const QString &label : appId.split(QLatin1Char('.'))) {
        if (label.isEmpty() || label.size() > MaxLabelLength || label.startsWith(QLatin1Char('-'))
            || label.endsWith(QLatin1Char('-')))
            return false;
        for (QChar c : label) {
            const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
            if (!allowed)
                return false;
        }
    }
    return true;
}

} // namespace

QString MiniAppOrigin::hostFor(const QString &appId)
{
    if (readsAsHostName(appId))
        return appId + LocalDomain;
    const QByteArray digest
        = QCryptographicHash::hash(appId.toUtf8(), QCryptographicHash::Sha256).toHex();
    // The label has 4 + 32 = 36 characters, within the limit of 63. The check above refuses "_",
    // so an id used directly cannot produce this form.
    return QStringLiteral("app_") + QString::fromLatin1(digest.left(HashedHostDigits))
        + LocalDomain;
}

QUrl MiniAppOrigin::baseURL(const QString &appId, quint16 port)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(hostFor(appId));
    url.setPort(port);
    url.setPath(QLatin1Char('/') + appId + QLatin1Char('/'));
    return url;
}

bool MiniAppOrigin::isInside(const QUrl &url, const QString &appId, quint16 port)
{
    // QUrl gives -1 for a port that is not written out, so an address without an explicit port
    // never matches. Port 0 means there is no server and nothing is inside.
    if (port == 0 || url.scheme() != QLatin1String("http") || url.port() != int(port)
        || url.host() != hostFor(appId) || !url.userInfo().isEmpty())
        return false;
    // Decoding first exposes hidden steps: "/a/%2e%2e/b/" becomes "/a/../b/" and is refused below.
    const QString path = url.path(QUrl::FullyDecoded);
    // The closing slash keeps "/ab/" out of app "a"; "/a" without it is not inside either.
    const QString folder = QLatin1Char('/') + appId + QLatin1Char('/');
    if (!path.startsWith(folder))
        return false;
    // The engine hands over normalised paths; a hand-made URL may still climb out with "..".
    const QStringList pieces = path.mid(folder.size()).split(QLatin1Char('/'));
    return !pieces.contains(QLatin1String("..")) && !pieces.contains(QLatin1String("."));
}

bool MiniAppOrigin::isLocalName(const QString &host)
{
    QString lower = host.toLower();
    // "localhost." with the root dot names the same host.
    if (lower.endsWith(QLatin1Char('.')))
        lower.chop(1);
    // The suffix begins with a dot, so "notlocalhost" does not match.
    return lower == QLatin1String("localhost") || lower.endsWith(LocalDomain);
}

QString MiniAppOrigin::hostOfHeader(const QString &header)
{
    const QString value = header.trimmed().toLower();
    // An IPv6 address has colons of its own, so it is cut at the bracket: "[::1]:8080" gives
    // "[::1]". Without a closing bracket the whole value is returned.
    if (value.startsWith(QLatin1Char('['))) {
        const qsizetype end = value.indexOf(QLatin1Char(']'));
        return end < 0 ? value : value.left(end + 1);
    }
    const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? value : value.left(colon);
}
