#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

// Hands an address to the desktop to open (the default browser for web pages, the registered
// application for files). What may be opened is the caller's rule: an address that came from
// outside is checked with isWebUrl() first.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;

    // Whether the desktop accepted the address; callers that only hand it over ignore this.
    virtual bool open(const QUrl &url) = 0;

    // Whether an application takes addresses of this one's scheme (a "geo:" link needs a maps
    // application; web addresses always have the browser).
    virtual bool hasHandler(const QUrl &url) const;

    // An absolute http or https address with a host.
    static bool isWebUrl(const QUrl &url);

    static UrlOpener &shared();
    // Tests install their own opener; nullptr restores the desktop one.
    static void setShared(UrlOpener *opener);
};

// The desktop's handler (xdg-open through QDesktopServices).
class DesktopUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl &url) override;
};

// Remembers what it was asked to open, for tests.
class RecordingUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    bool hasHandler(const QUrl &url) const override
    {
        return isWebUrl(url) || handledSchemes.contains(url.scheme());
    }

    QList<QUrl> opened;
    QStringList handledSchemes; // besides http and https
};
