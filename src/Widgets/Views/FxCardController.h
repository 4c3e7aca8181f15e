#pragma once

#include "EditableCardInput.h"

#include "Widgets/Payloads/FxPayload.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <utility>

// The FX card's state: the conversion in force, the two amount fields, the two currency menus
// and the refetch that a new pair starts. Typing converts at once with the rate in force, the
// other field follows (unless it has the focus); a new pair is fetched and, once it arrives,
// replaces the conversion. Every edit and every fetched pair is reported as the changed card.
// A failed refetch keeps the conversion and puts its pair back into the menus. A card handed in
// that differs from the one in force (not an echo of the card's own change) replaces it and
// drops the result of a refetch still under way.
class FxCardController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QJsonObject card READ card WRITE setCard NOTIFY inputChanged)
    Q_PROPERTY(QString baseText READ baseText NOTIFY textsChanged)
    Q_PROPERTY(QString quoteText READ quoteText NOTIFY textsChanged)
    Q_PROPERTY(QString base READ base NOTIFY pairChanged)
    Q_PROPERTY(QString quote READ quote NOTIFY pairChanged)
    Q_PROPERTY(QStringList baseCodes READ baseCodes NOTIFY pairChanged)
    Q_PROPERTY(QStringList quoteCodes READ quoteCodes NOTIFY pairChanged)
    Q_PROPERTY(QString rateLine READ rateLine NOTIFY liveChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(int focusedSide READ focusedSide NOTIFY focusedSideChanged)

public:
    enum EditSide { Base = 0, Quote = 1 };
    Q_ENUM(EditSide)
    static constexpr int NoSide = -1;

    explicit FxCardController(QObject *parent = nullptr);

    QJsonObject card() const { return m_input.card(); }
    void setCard(const QJsonObject &card);

    const std::optional<FxPayload> &live() const { return m_live; }
    QString baseText() const { return m_baseText; }
    QString quoteText() const { return m_quoteText; }
    QString base() const { return m_base; }
    QString quote() const { return m_quote; }
    QStringList baseCodes() const;
    QStringList quoteCodes() const;
    QString rateLine() const;
    bool loading() const { return m_loading; }
    int focusedSide() const { return m_focusedSide; }

    // A field's text changed (typed, pasted): converts when that field has the focus.
    Q_INVOKABLE void setText(int side, const QString &text);
    // Return in a field: converts whatever the focus.
    Q_INVOKABLE void submit(int side);
    Q_INVOKABLE void setFocused(int side, bool focused);
    // A code picked in a side's menu; ignored while a refetch runs.
    Q_INVOKABLE void pick(int side, const QString &code);
    // "Swap": the codes change places and the pair is fetched; ignored while a refetch runs.
    Q_INVOKABLE void swap();

Q_SIGNALS:
    void inputChanged();
    void liveChanged();
    void textsChanged();
    void pairChanged();
    void loadingChanged();
    void focusedSideChanged();
    void cardChange(const QJsonObject &card);

private:
    void applyEdit(int side);
    // Writes a field's text; a change of the focused field runs its edit unless `quiet`.
    bool writeText(int side, const QString &text, bool quiet = false);
    // Both fields from a payload; which of them changed.
    std::pair<bool, bool> syncTexts(const FxPayload &payload, bool quiet);
    void setPair(const QString &base, const QString &quote);
    void report();
    QCoro::Task<> refetchPair();
    void setLoading(bool loading);

    EditableCardInput<FxPayload> m_input;
    std::optional<FxPayload> m_live;
    QString m_baseText;
    QString m_quoteText;
    QString m_base;
    QString m_quote;
    bool m_loading = false;
    int m_focusedSide = NoSide;
};
