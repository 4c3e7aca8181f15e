// Widget cards: from a card's payload to the first frame that shows its view, per kind (the
// card view created, laid out and painted in a shown window), beside the display's frame time.
// The cards arrive in an island that is up: one window and one QML engine for the whole run,
// which have already drawn the ask field (text in the island's fonts, a scroll bar) and imported
// the modules the island's screens import. The first card of each kind, which loads its view's
// type, is counted with the others and reported on its own as well (first_ms); make_ms is the
// share of making the view.
// The fixture cards are the tests' (tests/fixtures/cards); their pictures point nowhere, so the
// first frame shows the spinner or the placeholder, as it does before the bytes arrive.
// Runs under a display: QT_QPA_PLATFORM=xcb by default (xvfb-run works).

#include "BenchMain.h"

#include "Widgets/Payloads/WidgetKind.h"

#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

QJsonObject fixtureCard(const QString &name)
{
    QFile file(QStringLiteral(BRIMLET_FIXTURES_DIR "/cards/cards.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.readAll();
    text.replace("http://fixture", "http://127.0.0.1:9"); // refused at once
    return QJsonDocument::fromJson(text).object().value(name).toObject();
}

// The island the cards show in: its window, shown, and its engine, with the modules the island's
// screens import loaded and the ask field's text and scroll bar drawn.
struct Island
{
    Island()
    {
        window.setColor(Qt::black);
        window.resize(448, 360);
        window.show();
        waitForFrame(&window);
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent screen(&engine);
        // the ask field: its text, its scroll bar; the time of day beside it
        screen.setData("import QtQuick\nimport QtQuick.Layouts\nimport QtQuick.Controls.Basic\n"
                       "import Brimlet.Chrome\n"
                       "ColumnLayout {\n"
                       "  Flickable { implicitWidth: 200; implicitHeight: 24\n"
                       "    Text { text: \"Ask anything\"; font: IslandStyle.rowTitle }\n"
                       "    ScrollBar.vertical: ScrollBar {} }\n"
                       "  Text { text: \"12:30\"; font: IslandStyle.rowMeta } }",
                       QUrl());
        std::unique_ptr<QObject> drawn(screen.create());
        if (auto *item = qobject_cast<QQuickItem *>(drawn.get())) {
            item->setParentItem(window.contentItem());
            waitForFrame(&window);
        }
    }

    static Island &shared()
    {
        // never destroyed: a static's destructor would run after the application object is gone
        // and crash tearing the window down
        static auto *island = new Island;
        return *island;
    }

    QQuickWindow window;
    QQmlEngine engine;
};

void BM_PayloadToFirstFrame(benchmark::State &state)
{
    const auto kind = WidgetKind(state.range(0));
    const QString word = widgetKindWord(kind);
    const QJsonObject card = fixtureCard(word);
    if (card.isEmpty()) {
        state.SkipWithError("no fixture card");
        return;
    }

    Island &island = Island::shared();
    QQuickWindow &window = island.window;
    QQmlComponent component(&island.engine);
    component.setData("import QtQuick\nimport Brimlet.Widgets.Views\n"
                      "WidgetCardView { x: 14; y: 14; width: 420 }",
                      QUrl());

    double firstMs = 0;
    double makeMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QObject> view(component.createWithInitialProperties({{"model", card}}));
        makeMs += double(timer.nsecsElapsed()) / 1e6;
        auto *item = qobject_cast<QQuickItem *>(view.get());
        if (!item) {
            state.SkipWithError(qPrintable(component.errorString()));
            return;
        }
        item->setParentItem(window.contentItem());
        window.update();
        if (!waitForFrame(&window)) {
            state.SkipWithError("no frame within 2 s");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (firstMs == 0)
            firstMs = double(timer.nsecsElapsed()) / 1e6;
        view.reset();
        waitForFrame(&window);
    }
    state.counters["first_ms"] = firstMs;
    state.counters["make_ms"] = makeMs / std::max<double>(1, double(state.iterations()));
    compareWithFrame(state);
    targetRatio(state, 1);
    state.SetLabel(word.toStdString() + " vs a frame"); // the kind, then the figure
}
BENCHMARK(BM_PayloadToFirstFrame)
    ->DenseRange(0, 11)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return runScreenBenchmarks<QGuiApplication>(argc, argv);
}
