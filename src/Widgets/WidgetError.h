#pragma once

#include <QString>

// Why a widget lookup, fetch or save produced nothing. Providers fail with these; the fetch's
// own failures pass through them unchanged. The message is for the log and never carries a
// request URL (some hold a service key).
class WidgetError
{
public:
    enum class Code {
        BadURL, // input too short or unusable, or no request URL can be formed
        UnsupportedURL, // an input the service cannot serve, or an address that is not http(s)
        CannotFindHost, // the host does not resolve, or the sports service knows no such team
        UserAuthenticationRequired, // a service key is missing
        CannotParseResponse, // a body without what the payload needs
        BadServerResponse, // a status outside 200 to 299
        TimedOut,
        NetworkFailure, // any other transport failure
        BodyTooLarge, // more than the fetch reads
        Cancelled, // the caller no longer wanted it
        UnknownCity, // the city-time lookup found no zone for the place
        UnsupportedConversion, // units that cannot be converted into each other
        NoProvider, // no provider of that kind is installed
        WriteFailed, // a file could not be written
        NotAnImage, // bytes that are no picture
    };

    // The code's standard message, with `detail` after it when given.
    explicit WidgetError(Code code, const QString &detail = {});

    Code code() const { return m_code; }
    QString message() const { return m_message; }

    bool operator==(const WidgetError &other) const = default;

private:
    Code m_code;
    QString m_message;
};
