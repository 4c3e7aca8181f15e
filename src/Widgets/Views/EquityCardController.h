#pragma once

#include "EditableCardInput.h"

#include "Widgets/Payloads/EquityChartPeriod.h"
#include "Widgets/Payloads/EquityPayload.h"

#include <QColor>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The equity card's state: the quote shown, the chart period on its chip, and the refetch a
// click on the chip starts for the next period. A successful refetch replaces the quote and is
// reported as the changed card; a failed one leaves the card as it was. A card handed in that
// differs from the one shown (not an echo of the card's own change) replaces it and drops the
// result of a refetch still under way.
class EquityCardController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // the card in its coded form ({"equity": {"_0": payload}})
    Q_PROPERTY(QJsonObject card READ card WRITE setCard NOTIFY inputChanged)
    Q_PROPERTY(QString title READ title NOTIFY liveChanged)
    Q_PROPERTY(bool hasSubtitle READ hasSubtitle NOTIFY liveChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY liveChanged)
    Q_PROPERTY(QString priceText READ priceText NOTIFY liveChanged)
    Q_PROPERTY(bool hasChange READ hasChange NOTIFY liveChanged)
    Q_PROPERTY(QString changeText READ changeText NOTIFY liveChanged)
    // meaningful only with a change; the view uses the secondary colour otherwise
    Q_PROPERTY(QColor changeColor READ changeColor NOTIFY liveChanged)
    Q_PROPERTY(bool showsSparkline READ showsSparkline NOTIFY liveChanged)
    Q_PROPERTY(QList<double> sparkline READ sparkline NOTIFY liveChanged)
    Q_PROPERTY(QString periodLabel READ periodLabel NOTIFY liveChanged)
    Q_PROPERTY(QString chipAccessibleName READ chipAccessibleName NOTIFY liveChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    static constexpr int MinSparklineValues = 4;

    explicit EquityCardController(QObject *parent = nullptr);

    QJsonObject card() const { return m_input.card(); }
    void setCard(const QJsonObject &card);

    const std::optional<EquityPayload> &live() const { return m_live; }
    EquityChartPeriod period() const { return m_period; }
    QString title() const;
    bool hasSubtitle() const;
    QString subtitle() const;
    QString priceText() const;
    bool hasChange() const;
    QString changeText() const;
    QColor changeColor() const;
    bool showsSparkline() const;
    QList<double> sparkline() const;
    QString periodLabel() const;
    QString chipAccessibleName() const;
    bool loading() const { return m_loading; }

    // The chip: fetches the quote for the period after the current one. Ignored while loading.
    Q_INVOKABLE void cyclePeriod();

Q_SIGNALS:
    void inputChanged();
    void liveChanged();
    void loadingChanged();
    // the changed card, coded; the island stores it and hands it back as `card`
    void cardChange(const QJsonObject &card);

private:
    QCoro::Task<> refetch(EquityChartPeriod next);
    void setLoading(bool loading);

    EditableCardInput<EquityPayload> m_input;
    std::optional<EquityPayload> m_live;
    EquityChartPeriod m_period = EquityChartPeriod::OneMonth;
    bool m_loading = false;
};
