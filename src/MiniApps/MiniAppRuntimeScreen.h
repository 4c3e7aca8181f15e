#pragma once

#include <QObject>
#include <QUrl>
#include <functional>

// Where the island's mini-app screen gets the view that runs an app. The web runtime, once
// loaded, names the QML file of its view; until then the screen shows a placeholder. The first
// app opened asks for it, which starts loading the runtime through the loader the program
// installed (none by default, and in tests).
class MiniAppRuntimeScreen : public QObject
{
    Q_OBJECT

public:
    static MiniAppRuntimeScreen &shared();

    // Empty until the runtime is loaded.
    QUrl viewUrl() const { return m_viewUrl; }
    void setViewUrl(const QUrl &url);

    void setLoader(std::function<void()> loader) { m_loader = std::move(loader); }
    // Loads the runtime unless it is loaded or on its way; nothing without a loader.
    void request();

Q_SIGNALS:
    void viewUrlChanged();

private:
    MiniAppRuntimeScreen() = default;

    QUrl m_viewUrl;
    std::function<void()> m_loader;
    bool m_requested = false;
};
