#pragma once

#include "EditableCardInput.h"

#include "Widgets/Payloads/UnitPayload.h"

#include <QJsonObject>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The unit card's state: the conversion shown and the two amount fields. Typing in a field
// converts at once through the local converter and the other field follows (unless it has the
// focus); "Swap" turns the conversion round. Every accepted change is reported as the changed
// card; a text that is no number, or a pair the converter does not know, changes nothing.
class UnitCardController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QJsonObject card READ card WRITE setCard NOTIFY inputChanged)
    Q_PROPERTY(QString fromText READ fromText NOTIFY textsChanged)
    Q_PROPERTY(QString toText READ toText NOTIFY textsChanged)
    Q_PROPERTY(QString fromUnit READ fromUnit NOTIFY liveChanged)
    Q_PROPERTY(QString toUnit READ toUnit NOTIFY liveChanged)
    Q_PROPERTY(QString formula READ formula NOTIFY liveChanged)
    Q_PROPERTY(QString category READ category NOTIFY liveChanged)
    Q_PROPERTY(int focusedSide READ focusedSide NOTIFY focusedSideChanged)

public:
    enum EditSide { From = 0, To = 1 };
    Q_ENUM(EditSide)
    static constexpr int NoSide = -1;

    explicit UnitCardController(QObject *parent = nullptr);

    QJsonObject card() const { return m_input.card(); }
    void setCard(const QJsonObject &card);

    const std::optional<UnitPayload> &live() const { return m_live; }
    QString fromText() const { return m_fromText; }
    QString toText() const { return m_toText; }
    QString fromUnit() const { return m_live ? m_live->fromUnit : QString(); }
    QString toUnit() const { return m_live ? m_live->toUnit : QString(); }
    QString formula() const { return m_live ? m_live->formula : QString(); }
    QString category() const { return m_live ? m_live->category : QString(); }
    int focusedSide() const { return m_focusedSide; }

    Q_INVOKABLE void setText(int side, const QString &text);
    Q_INVOKABLE void submit(int side);
    Q_INVOKABLE void setFocused(int side, bool focused);
    Q_INVOKABLE void swap();

Q_SIGNALS:
    void inputChanged();
    void liveChanged();
    void textsChanged();
    void focusedSideChanged();
    void cardChange(const QJsonObject &card);

private:
    void applyEdit(int side);
    void writeText(int side, const QString &text);
    void accept(const UnitPayload &payload);

    EditableCardInput<UnitPayload> m_input;
    std::optional<UnitPayload> m_live;
    QString m_fromText;
    QString m_toText;
    int m_focusedSide = NoSide;
};
