#pragma once

#include <QByteArrayView>
#include <QStringList>

// The head of one request to the mini-app file server, read from the bytes a connection has
// received so far. Pure: no files are touched here.
struct MiniAppStaticRequest
{
    // Heads longer than this are refused rather than buffered without end.
    static constexpr qsizetype MaxHeadBytes = 16 * 1024;

    enum class Outcome {
        Incomplete, // no empty line yet: read more
        Refused, // answer with `status`
        File, // serve the file at `pieces` below the served folder
    };

    Outcome outcome = Outcome::Incomplete;
    int status = 0;
    // The decoded path split at "/", never empty and never holding "", ".", "..", "\", ":" or
    // a control character; the first piece names the app.
    QStringList pieces;
    // The Host header's value as sent (empty without one).
    QString host;

    static MiniAppStaticRequest parse(QByteArrayView received);

    // "%41" -> "A"; nothing when a "%" is not followed by two hex digits or the bytes are not
    // UTF-8.
    static std::optional<QString> percentDecoded(const QString &text);
};
