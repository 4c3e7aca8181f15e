#pragma once

#include <QString>

// Why the bridge refused a page's request; `description()` is the text the page's promise is
// rejected with.
struct RavloError
{
    enum class Case {
        PermissionDenied, // `detail`: the permission's manifest word
        MissingField, // `detail`: the field's name
        UnknownType, // `detail`: the message type
        HostUnavailable,
        InvalidURL,
        Other, // `detail` is the whole text (a failure of the service the request reached)
    };

    Case kind = Case::Other;
    QString detail;

    static RavloError other(const QString &text) { return {Case::Other, text}; }

    QString description() const;
    friend bool operator==(const RavloError &, const RavloError &) = default;
};
