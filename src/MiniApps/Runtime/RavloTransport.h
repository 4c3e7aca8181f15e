#pragma once

#include <QJsonValue>
#include <QObject>
#include <QPointer>

class MiniAppWebPage;

// The page's channel object "ravlo": what window.Ravlo posts arrives here and goes on to the
// page's bridge, but only while the page shows its own app (a message from anything else the
// view may show is dropped).
class RavloTransport : public QObject
{
    Q_OBJECT

public:
    explicit RavloTransport(MiniAppWebPage &page);

    Q_INVOKABLE void post(const QJsonValue &message);

private:
    MiniAppWebPage &m_page;
};
