#pragma once

#include "FixtureHttpServer.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The recorded widget-service answers of tests/fixtures/widgets as one server: each folder is a
// service (named as in WidgetEndpoints) whose routes.json lists what it answers, in order:
//
//   [{"path": "/v1/search", "query": {"name": "Paris"}, "file": "search-paris.json"},
//    {"path": "/v1/search", "file": "search-none.json", "status": 200}]
//
// A request matches an entry when its decoded path equals "path" and each listed query item has
// the listed decoded value (other items are not looked at); the first match answers. Services
// are served under "/<service>", Wikipedia under "/wikipedia/<edition>" for every edition.
// Picture addresses on "http://fixtures.invalid" in the bodies are rewritten to the server.
class WidgetFixtureListing
{
public:
    static inline const QString FixtureHost = u"http://fixtures.invalid"_qs;

    struct Route
    {
        QString path;
        QList<std::pair<QString, QString>> query;
        QString file;
        int status = 200;
    };

    // Reads every "<folder>/<service>/routes.json"; false, with the reason, when one cannot be
    // read or names a file that is not there.
    bool load(const QString &folder, QString *error = nullptr);

    QStringList services() const;
    QList<Route> routes(const QString &service) const { return m_routes.value(service); }

    // The answer to a request, with `base` standing for the server's own address.
    std::optional<FixtureResponse> answer(const RecordedRequest &request,
                                          const QString &base) const;

    // The override file for BRIMLET_WIDGET_ENDPOINTS: every listed service on `base`.
    QByteArray endpointsJson(const QString &base) const;

private:
    QString m_folder;
    QHash<QString, QList<Route>> m_routes;
};
