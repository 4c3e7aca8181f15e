#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// The answers of the mini-app file server: one response per connection.
class MiniAppStaticResponse
{
public:
    MiniAppStaticResponse() = delete;

    // What a connection sends: `bytes` (the head, and the whole body of an error), then the
    // file at `filePath` when there is one, `fileSize` bytes long, read as the client takes it.
    struct Answer
    {
        QByteArray bytes;
        QString filePath;
        qint64 fileSize = 0;
    };

    // The response to the bytes received so far, with `rootPath` as the served folder; nothing
    // while the head is incomplete. A file is served only when its real path (links resolved)
    // lies inside the folder of the app named by the first piece, and only to that app's own
    // host (MiniAppOrigin): a page of another app, or anything else that finds the port, is
    // refused.
    static std::optional<Answer> forReceived(QByteArrayView received, const QString &rootPath);

    // A complete response: status line, the fixed headers, an empty line, the body.
    static QByteArray http(int status, const QByteArray &body, const QString &type);
    // The status line and headers of a response whose body is `length` bytes, with the empty
    // line that ends them.
    static QByteArray head(int status, qint64 length, const QString &type);
    // The plain-text answer for an error status.
    static QByteArray error(int status);
    // The content type of a file extension (any case; empty for none).
    static QString mimeType(const QString &extension);
    static QByteArray reasonPhrase(int status);
};
