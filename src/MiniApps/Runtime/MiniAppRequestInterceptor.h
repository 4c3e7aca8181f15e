#pragma once

#include <QWebEngineUrlRequestInterceptor>

class MiniAppWebRuntimeServices;

// Every request of every mini-app page passes here before it leaves: what the page policy does
// not let a page load (another app's files, this computer, the local network, files outside
// the app, the program's resources) is blocked.
class MiniAppRequestInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    MiniAppRequestInterceptor(MiniAppWebRuntimeServices &services, QObject *parent = nullptr);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    MiniAppWebRuntimeServices &m_services;
};
