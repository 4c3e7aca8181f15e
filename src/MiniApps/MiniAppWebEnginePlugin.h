#pragma once

#include <QUrl>
#include <QtPlugin>

class MiniAppWebRuntimeServices;
class QObject;

// The web engine the mini-apps run in, as a plugin the program loads when the first app opens:
// until then the program neither maps nor starts the engine (it costs start-up time and memory
// the island does not need).
class MiniAppWebEnginePlugin
{
public:
    virtual ~MiniAppWebEnginePlugin() = default;

    // Readies the engine's library, the first part of its start, which start() otherwise does
    // itself: a step that holds the thread a while of its own.
    virtual void initialize() = 0;
    // Starts the engine with the program's services, which outlive the plugin; false, with the
    // reason, when it cannot.
    virtual bool start(MiniAppWebRuntimeServices *services, QString *error) = 0;
    // The mini-app screen: a QML item whose inputs are set by the island's root view.
    virtual QUrl viewUrl() const = 0;
    // Does one more piece of what the first page's view would otherwise do as it shows (its
    // components compiled, the engine's first view made in a blank view kept for the first page,
    // when `blankView`), in the QML engine and window of `place`, an item (QQuickItem) of the
    // island's view; a piece that finishes later is waited for by the next call. Whether any
    // piece is left.
    virtual bool prepareFirstView(QObject *place, bool blankView) = 0;
    // Ends every page and the engine's profile while the application still exists.
    virtual void shutDown() = 0;
};

#define MiniAppWebEnginePlugin_iid "app.brimlet.MiniAppWebEnginePlugin/1"
Q_DECLARE_INTERFACE(MiniAppWebEnginePlugin, MiniAppWebEnginePlugin_iid)
