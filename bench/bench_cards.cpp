// Widget cards: from a card's payload to the first frame that shows its view, per kind (the
// card view created, laid out and painted in a shown window), beside the display's frame time.
// The fixture cards are the tests' (tests/fixtures/cards); their pictures point nowhere, so the
// first frame shows the spinner or the placeholder, as it does before the bytes arrive.
// Runs under a display: QT_QPA_PLATFORM=xcb by default (xvfb-run works).

#include "BenchMain.h"

#include "Widgets/Payloads/WidgetKind.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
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

void BM_PayloadToFirstFrame(benchmark::State &state)
{
    const auto kind = WidgetKind(state.range(0));
    const QString word = widgetKindWord(kind);
    const QJsonObject card = fixtureCard(word);
    if (card.isEmpty()) {
        state.SkipWithError("no fixture card");
        return;
    }

    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(448, 360);
    window.show();
    waitForFrame(&window);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Brimlet.Widgets.Views\n"
                      "WidgetCardView { x: 14; y: 14; width: 420 }",
                      QUrl());

    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QObject> view(component.createWithInitialProperties({{"model", card}}));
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
        view.reset();
        waitForFrame(&window);
    }
    compareWithFrame(state);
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
    return runScreenBenchmarks<QApplication>(argc, argv);
}
