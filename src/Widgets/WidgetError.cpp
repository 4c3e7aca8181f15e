/*
 * Builds the log message of an error from a fixed text per code, plus an optional detail.
 */
#include "WidgetError.h"

namespace {

QString standardMessage(WidgetError::Code code)
{
    using Code = WidgetError::Code;
    // Without a default case, compilers can warn when a new code has no message here; a value
    // outside the enum ends at the empty string below.
    switch (code) {
    case Code::BadURL:
        return u"bad URL"_qs;
    case Code::UnsupportedURL:
        return u"unsupported URL"_qs;
    case Code::CannotFindHost:
        return u"cannot find host"_qs;
    case Code::UserAuthenticationRequired:
        return u"the service needs a key"_qs;
    case Code::CannotParseResponse:
        return u"cannot parse the response"_qs;
    case Code::BadServerResponse:
        return u"bad server response"_qs;
    case Code::TimedOut:
        return u"the request timed out"_qs;
    case Code::NetworkFailure:
        return u"network failure"_qs;
    case Code::BodyTooLarge:
        return u"the response is too large"_qs;
    case Code::Cancelled:
        return u"cancelled"_qs;
    case Code::UnknownCity:
        return u"unknown city"_qs;
    case Code::UnsupportedConversion:
        return u"unsupported conversion"_qs;
    case Code::NoProvider:
        return u"no provider for this kind"_qs;
    case Code::WriteFailed:
        return u"the file could not be written"_qs;
    case Code::NotAnImage:
        return u"not an image"_qs;
    }
    return {};
}

} // namespace

// BadServerResponse with the detail "status 404" gives "bad server response: status 404". The
// detail is part of the message, so two errors with the same code but different details compare
// unequal.
WidgetError::WidgetError(Code code, const QString &detail)
    : m_code(code)
    , m_message(detail.isEmpty() ? standardMessage(code)
                                 : standardMessage(code) + u": "_qs + detail)
{
}
