#pragma once

#include "MiniApps/Gateway/MiniAppGatewayResponse.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class MiniAppGatewayRouting;

// The gateway's routes, on the main thread: matches an authorised request's method and path and
// asks the island (MiniAppGatewayRouting) for the answer. Requests arrive from the gateway's
// thread and wait here; they are answered one after another in turns of the event loop that have
// not drawn a frame, a few milliseconds' worth per turn, so that many clients at once never hold
// up the island's frames. Reads asked for in the same turn (the apps list, the authoring
// documents) share one answer, since nothing can change between them; a proposal or an open
// ends the sharing.
class MiniAppGatewayRoutes : public QObject
{
    Q_OBJECT

public:
    static inline const QString ServiceName = QStringLiteral("brimlet-miniapp-gateway");
    // The 503 answer's text while the island is gone.
    static inline const QString NotReadyError = QStringLiteral("Brimlet UI not ready");

    explicit MiniAppGatewayRoutes(QObject *parent = nullptr);

    // Held weakly: once its object is gone every request is answered 503.
    void setRouter(MiniAppGatewayRouting *router);

    // The answer to one authorised request, `router` being null when the island is gone.
    static MiniAppGatewayResponse respond(MiniAppGatewayRouting *router, const QString &method,
                                          const QString &path, const QByteArray &body);

public Q_SLOTS:
    void route(quint64 requestId, const QString &method, const QString &path,
               const QByteArray &body);

Q_SIGNALS:
    // The whole HTTP response to the request of that id.
    void answered(quint64 requestId, const QByteArray &response);

private:
    struct Pending
    {
        quint64 requestId;
        QString method;
        QString path;
        QByteArray body;
    };

    void scheduleAnswers();
    void answerPending();

    QList<Pending> m_pending;
    bool m_answersScheduled = false;
    MiniAppGatewayRouting *m_router = nullptr;
    QPointer<QObject> m_routerObject;
};
