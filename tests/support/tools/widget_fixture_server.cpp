// brimlet-widget-fixture-server: serves the recorded widget-service answers of
// tests/fixtures/widgets on 127.0.0.1, so the whole program (or brimlet-widgetctl) can show every
// card offline. Writes the BRIMLET_WIDGET_ENDPOINTS file for the services it serves once it
// listens, logs each request it has no answer for, and runs until stopped. scripts/
// widget-fixtures.sh builds and starts it.

#include "WidgetFixtureListing.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSaveFile>
#include <cstdio>

// The order of steps matters: the listing loads before the port opens, the base address is read
// once the server listens, and the handler is in place before the endpoints are handed out. Either
// kind of setup failure returns 1 before the event loop starts.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Serves the recorded widget-service answers for running Brimlet offline."_qs);
    parser.addHelpOption();
    const QCommandLineOption fixtures(u"fixtures"_qs, u"The folder of service folders."_qs,
                                      u"folder"_qs,
                                      QStringLiteral(BRIMLET_FIXTURES_DIR "/widgets"));
    const QCommandLineOption port(u"port"_qs, u"The port on 127.0.0.1 (default: any free one)."_qs,
                                  u"port"_qs, u"0"_qs);
    const QCommandLineOption endpoints(
        u"endpoints"_qs, u"Where to write the endpoints file (default: print it)."_qs, u"file"_qs);
    parser.addOptions({fixtures, port, endpoints});
    // Handles --help and unknown options itself by ending the process.
    parser.process(app);

    WidgetFixtureListing listing;
    QString error;
    if (!listing.load(parser.value(fixtures), &error)) {
        std::fprintf(stderr, "brimlet-widget-fixture-server: %s\n", qPrintable(error));
        return 1;
    }
    FixtureHttpServer server;
    if (!server.listen(quint16(parser.value(port).toUInt()))) {
        std::fprintf(stderr, "brimlet-widget-fixture-server: cannot listen on port %s\n",
                     qPrintable(parser.value(port)));
        return 1;
    }
    // With port 0 the system picks the port during listen(), so the address is not known earlier.
    const QString base = server.baseUrl().toString();
    // The references stay valid because both objects live in main() until the event loop returns.
    server.setHandler([&listing, &server, base](const RecordedRequest &request) {
        server.clearRequests(); // nothing looks at them here
        std::optional<FixtureResponse> response = listing.answer(request, base);
        if (!response) {
            std::fprintf(stderr, "no fixture for %s\n", request.rawTarget.constData());
            // Answers with a 404 and a JSON body, so the client sees an ordinary HTTP error.
            return std::optional(
                FixtureResponse::json(QByteArray(R"({"error":"no fixture"})"), 404));
        }
        return response;
    });

    const QByteArray json = listing.endpointsJson(base);
    if (parser.isSet(endpoints)) {
        // QSaveFile writes to a temporary file and renames it on commit, so a program waiting for
        // the endpoints file does not read half of it.
        QSaveFile file(parser.value(endpoints));
        if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
            std::fprintf(stderr, "brimlet-widget-fixture-server: cannot write %s\n",
                         qPrintable(parser.value(endpoints)));
            return 1;
        }
    } else {
        // Only the JSON goes to standard output; messages use standard error, so the output can be
        // redirected as it is.
        std::fwrite(json.constData(), 1, std::size_t(json.size()), stdout);
    }
    std::fprintf(stderr, "Serving %lld services on %s\n", qlonglong(listing.services().size()),
                 qPrintable(base));
    // Piped output is buffered, and the event loop runs until stopped; without the flush a reader
    // could wait for the JSON indefinitely.
    std::fflush(stdout);
    return app.exec();
}
