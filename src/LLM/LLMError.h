#pragma once

#include <QString>

// Why a model request failed. The first three kinds are the model client's own failures; the
// others stand for the failures of the HTTP client and for a request the caller stopped, so that
// every failure reaches the caller as one typed value with a text to show.
struct LLMError
{
    enum class Kind {
        Http, // the server answered with a status other than 200: `status`, `message`
        Api, // the server reported an error inside the stream: `message`
        MissingKey, // no API key is stored, or it is blank
        Network, // the HTTP client failed (no connection, reset, TLS …): `message`
        TimedOut, // no content arrived for the request's time-out
        Cancelled, // the caller stopped the stream
        Incomplete, // the reply ended before the server said the message was complete
        InsecureEndpoint, // plain http to another computer would carry the key in the clear:
                          // `message` is the host
    };

    Kind kind = Kind::Api;
    int status = 0;
    QString message;

    static LLMError http(int status, const QString &message);
    static LLMError api(const QString &message);
    static LLMError missingKey();
    static LLMError network(const QString &message);
    static LLMError timedOut();
    static LLMError cancelled();
    static LLMError incomplete();
    static LLMError insecureEndpoint(const QString &host);

    // The line the island shows: "Invalid API key." for status 401, "Error <status>: <message>"
    // for any other status, the server's message for stream errors, and so on.
    QString description() const;
    // The missing-key line names a way to Settings that exists on this desktop: the tray's menu
    // when there is one.
    static QString missingKeyText(bool trayAvailable);

    friend bool operator==(const LLMError &, const LLMError &) = default;
};
