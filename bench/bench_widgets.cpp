// The widget side's per-operation costs that every card pays: a response-cache hit from memory
// (each repeated provider request) and from disk (the first request after a restart or after
// eviction), and the card's JSON coding (each history write and each reopened answer).

#include "BenchMain.h"

#include "Widgets/Payloads/WidgetCardModel.h"
#include "Widgets/WidgetResponseCache.h"

#include "Platform/Files/JsonCoding.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>

namespace {

// More keys than the cache keeps in memory: reading them in turn never hits memory.
constexpr int DiskKeyCount = WidgetResponseCache::MaxMemoryItems + 20;

QUrl requestURL(int n)
{
    return QUrl(u"https://api.open-meteo.com/v1/forecast?latitude=59.33&longitude=18.06"
                u"&current=temperature_2m,weather_code&hourly=temperature_2m&n=%1"_qs.arg(n));
}

// A forecast body of the size the weather service answers with.
QByteArray forecastBody()
{
    QByteArray body = R"({"current":{"temperature_2m":21.5,"weather_code":2},"hourly":{"time":[)";
    for (int hour = 0; hour < 48; ++hour)
        body += (hour ? "," : "") + QByteArray(R"("2026-03-02T)") + QByteArray::number(hour % 24)
            + R"(:00")";
    return body + "]}}";
}

WidgetCardModel weatherCard()
{
    WeatherPayload payload {.city = u"Stockholm"_qs,
                            .countryCode = u"SE"_qs,
                            .latitude = 59.33258,
                            .longitude = 18.0649,
                            .temperatureC = 21.5,
                            .weatherCode = 2,
                            .summary = u"Partly cloudy"_qs,
                            .highC = 23.1,
                            .lowC = 12.4,
                            .sourceURL
                            = QUrl(u"https://www.google.com/search?q=weather%20Stockholm"_qs)};
    for (int hour = 0; hour < 6; ++hour) {
        payload.hours.append({QString::number(14 + hour), 21.0 - hour * 0.5, 2});
        payload.hourlyTempsC.append(21.0 - hour * 0.5);
    }
    return payload;
}

void BM_ResponseCacheMemoryHit(benchmark::State &state)
{
    WidgetResponseCache cache;
    const QUrl url = requestURL(0);
    cache.store(forecastBody(), url, 1200);
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(cache.data(url)));
}
BENCHMARK(BM_ResponseCacheMemoryHit)->Unit(benchmark::kMicrosecond);

void BM_ResponseCacheDiskHit(benchmark::State &state)
{
    QTemporaryDir folder;
    WidgetResponseCache cache([path = folder.path()] { return std::optional(path); });
    const QByteArray body = forecastBody();
    for (int n = 0; n < DiskKeyCount; ++n)
        cache.store(body, requestURL(n), 1200);
    cache.waitForDisk();
    int n = 0;
    for (auto _ : state) {
        const auto hit = QCoro::waitFor(cache.data(requestURL(n)));
        if (!hit)
            state.SkipWithError("a stored response was not found");
        n = (n + 1) % DiskKeyCount;
    }
}
BENCHMARK(BM_ResponseCacheDiskHit)->Unit(benchmark::kMicrosecond);

void BM_CardEncode(benchmark::State &state)
{
    const WidgetCardModel card = weatherCard();
    for (auto _ : state)
        benchmark::DoNotOptimize(JsonCoding::compact(card.toJson()));
}
BENCHMARK(BM_CardEncode)->Unit(benchmark::kMicrosecond);

void BM_CardDecode(benchmark::State &state)
{
    const QJsonObject coded
        = JsonCoding::parseObject(JsonCoding::compact(weatherCard().toJson())).value();
    for (auto _ : state)
        benchmark::DoNotOptimize(WidgetCardModel::fromJson(coded));
}
BENCHMARK(BM_CardDecode)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
