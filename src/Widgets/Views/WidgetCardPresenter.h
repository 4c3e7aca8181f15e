#pragma once

#include "Widgets/Payloads/WidgetCardModel.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

// Reads a card in its coded form and gives the views what they show: which card view draws it
// (one per kind) and, for the cards without state of their own, every text, flag and address
// they bind to. A card that does not read shows nothing.
class WidgetCardPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QJsonObject card READ card WRITE setCard NOTIFY cardChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY cardChanged)
    // "weather", "equity", … ; empty for a card that does not read
    Q_PROPERTY(QString kind READ kind NOTIFY cardChanged)
    // the QML file of the kind's card view, beside this one
    Q_PROPERTY(QString viewFile READ viewFile NOTIFY cardChanged)
    Q_PROPERTY(QVariantMap display READ display NOTIFY cardChanged)

public:
    explicit WidgetCardPresenter(QObject *parent = nullptr);

    QJsonObject card() const { return m_card; }
    void setCard(const QJsonObject &card);

    bool valid() const { return m_model.has_value(); }
    QString kind() const;
    QString viewFile() const;
    QVariantMap display() const { return m_display; }

    // The view of a kind: "WeatherWidgetCard.qml", "EquityWidgetCard.qml", …
    static QString viewFile(WidgetKind kind);
    // What the stateless cards show; empty for the editable ones and the image card, whose
    // controllers hold their texts.
    static QVariantMap display(const WidgetCardModel &model);

Q_SIGNALS:
    void cardChanged();

private:
    QJsonObject m_card;
    std::optional<WidgetCardModel> m_model;
    QVariantMap m_display;
};
