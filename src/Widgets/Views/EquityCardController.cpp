/*
 * Holds one quote, m_live, which the text getters read and which changes in two places: setCard(),
 * when the owner hands in a different card, and refetch(), when the provider answers. Both
 * announce it with liveChanged(). cyclePeriod() starts refetch(), which is suspended while the
 * provider works; m_loading keeps a second fetch from starting and the input's generation tells
 * whether the card was replaced during the wait.
 */
#include "EquityCardController.h"

#include "WidgetCardServices.h"
#include "WidgetCardTexts.h"

#include "Widgets/Payloads/WidgetCardModel.h"

#include <QPointer>

EquityCardController::EquityCardController(QObject *parent)
    : QObject(parent)
{
}

void EquityCardController::setCard(const QJsonObject &card)
{
    // The comparison is with m_live, not with the last card handed in, so a refetched quote that
    // comes back from the owner counts as an echo. inputChanged() goes out before m_live is
    // replaced.
    if (!m_input.arrive(card, m_live, [this] { Q_EMIT inputChanged(); }))
        return;
    m_live = m_input.payload();
    m_period = WidgetCardTexts::periodNamed(m_live->period);
    Q_EMIT liveChanged();
}

QString EquityCardController::title() const
{
    return m_live ? m_live->displayTitle() : QString();
}

bool EquityCardController::hasSubtitle() const
{
    return m_live && m_live->displaySubtitle().has_value();
}

QString EquityCardController::subtitle() const
{
    return m_live ? m_live->displaySubtitle().value_or(QString()) : QString();
}

QString EquityCardController::priceText() const
{
    return m_live ? EquityPayload::formatPrice(m_live->price, m_live->currency) : QString();
}

bool EquityCardController::hasChange() const
{
    return m_live && m_live->changePercent.has_value();
}

QString EquityCardController::changeText() const
{
    return hasChange() ? EquityPayload::formatChange(*m_live->changePercent) : QString();
}

QColor EquityCardController::changeColor() const
{
    return WidgetCardTexts::changeColor(m_live ? m_live->changePercent : std::nullopt, QColor());
}

bool EquityCardController::showsSparkline() const
{
    return m_live && m_live->sparkline.size() >= MinSparklineValues;
}

QList<double> EquityCardController::sparkline() const
{
    // Fewer than MinSparklineValues points give an empty list, in step with showsSparkline().
    return showsSparkline() ? m_live->sparkline : QList<double>();
}

QString EquityCardController::periodLabel() const
{
    return EquityChartPeriods::label(m_period);
}

QString EquityCardController::chipAccessibleName() const
{
    return u"Chart period "_qs + periodLabel();
}

void EquityCardController::cyclePeriod()
{
    if (m_loading || !m_live)
        return;
    refetch(WidgetCardTexts::nextPeriod(m_period));
}

// Needs m_live to be set, which cyclePeriod() checks.
QCoro::Task<> EquityCardController::refetch(EquityChartPeriod next)
{
    setLoading(true);
    EquityProvider *provider = WidgetCardServices::equity();
    if (!provider) {
        setLoading(false);
        co_return;
    }
    const quint64 generation = m_input.generation();
    // The controller can be destroyed while the coroutine is suspended; no member may be touched
    // after the wait until this pointer has been checked.
    QPointer<EquityCardController> self(this);
    WidgetResult<EquityPayload> result = co_await provider->fetch(m_live->symbol, next, {});
    if (!self)
        co_return;
    if (result && generation == m_input.generation()) {
        m_live = std::move(result).value();
        // The period moves only on success, so after a failed fetch the next click asks for the
        // same period again.
        m_period = next;
        Q_EMIT liveChanged();
        Q_EMIT cardChange(WidgetCardModel(*m_live).toJson());
        // A handler of cardChange() may have deleted the controller.
        if (!self)
            co_return;
    }
    setLoading(false);
}

void EquityCardController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}
