#pragma once

#include <QString>
#include <optional>

// Why the island refused a gateway request. The description is the text the gateway answers
// with (status 400) and the apps screen shows.
class MiniAppGatewayError
{
public:
    enum class Case {
        AppNotFound, // text: the requested id
        // A proposed package must be named by an absolute path: a relative one would be read
        // against whatever folder the program happens to run in. text: the path as sent
        RelativePackagePath,
        // Nothing there, or no folder: the package's manifest cannot be found.
        PackageNotFound,
        // The proposed folder is itself a symbolic link: a package is installed from the folder
        // the desktop assistant named, not from wherever a link leads. text: the path as sent
        PackageIsLink,
    };

    static MiniAppGatewayError appNotFound(const QString &id) { return {Case::AppNotFound, id}; }

    // Whether the path may name a package to stage, before its manifest is read: absolute,
    // an existing folder, and no link. Nothing when it may.
    static std::optional<MiniAppGatewayError> checkPackagePath(const QString &path);

    Case kind() const { return m_case; }
    const QString &text() const { return m_text; }
    QString description() const;

    friend bool operator==(const MiniAppGatewayError &, const MiniAppGatewayError &) = default;

private:
    MiniAppGatewayError(Case kind, const QString &text)
        : m_case(kind)
        , m_text(text)
    {
    }

    Case m_case;
    QString m_text;
};
