#pragma once

#include "MiniApps/Activities/MiniAppActivity.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

// The island as a running mini-app's bridge and web view reach it. The island's controller is
// the one implementation; the bridge and the web view hold it weakly (QPointer on the QObject
// that implements it, see `object()`). The implementing QObject names the interface with
// Q_INTERFACES(RavloHandling), so the web runtime, which is handed the object, can reach it.
class RavloHandling
{
public:
    virtual ~RavloHandling() = default;

    // The page asked to close: the island leaves the app and shows its apps screen.
    virtual void ravloClose() = 0;
    // The page's wish for the height of its area; the island clamps it, and a request with
    // `lock` keeps later unlocked requests out.
    virtual void ravloResize(double height, bool lock) = 0;
    // The button the page places in the island chrome; an absent or empty title clears it.
    virtual void ravloSetChromeAction(const std::optional<QString> &title, bool interactive) = 0;
    // The model's whole answer to one user message; the empty text for a blank prompt. Fails
    // with the stream's error text.
    struct AskResult
    {
        QString text;
        std::optional<QString> error;
    };
    virtual QCoro::Task<AskResult> ravloAskLLM(QString prompt) = 0;
    virtual void
    ravloSetActivity(const QString &appId, const QString &activityId, const QString &title,
                     const std::optional<QString> &detail, std::optional<double> endsAtMs,
                     const std::optional<QString> &icon, const std::optional<QString> &artworkURL,
                     MiniAppActivity::Kind kind, bool isPlaying)
        = 0;
    virtual void ravloClearActivity(const QString &appId, const QString &activityId) = 0;
    // Opens an outside http(s) link in the desktop's browser; the island collapses first.
    virtual void ravloOpenExternalURL(const QUrl &url) = 0;

    // The QObject behind this interface, so that holders can keep it in a QPointer.
    virtual QObject *object() = 0;
};

Q_DECLARE_INTERFACE(RavloHandling, "app.brimlet.RavloHandling/1")
