#pragma once

#include "Widgets/Payloads/WidgetKind.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <variant>

// A recognised widget lookup: one of twelve kinds of question a native card can answer, with
// the arguments its data provider needs. `classify()` decides from the words of a typed or
// spoken question alone, in English or Russian, whether it is such a lookup.
class StructuredWidgetIntent
{
public:
    // The kind of picture an image lookup asks for.
    enum class ImageMode { Photo, Gif, Meme };
    // The catalogue a media lookup searches first.
    enum class MediaPrefer { Auto, Book, Show };

    // The twelve cases, in the order of `WidgetKind`.
    struct Weather
    {
        std::optional<QString> cityHint; // the place words of the question, if any
        bool operator==(const Weather &) const = default;
    };
    struct Equity
    {
        QString symbol; // as the market-data service spells it: "AAPL", "^GSPC", "BTC-USD"
        bool operator==(const Equity &) const = default;
    };
    struct Fx
    {
        QString base; // ISO 4217, upper case
        QString quote; // ISO 4217, upper case
        std::optional<double> amount; // the classifier always fills it (1 without a number)
        bool operator==(const Fx &) const = default;
    };
    struct Wiki
    {
        QString query;
        bool operator==(const Wiki &) const = default;
    };
    struct Unit
    {
        double value = 0;
        QString from; // the unit words as typed
        QString to;
        bool operator==(const Unit &) const = default;
    };
    struct Time
    {
        std::optional<QString> cityHint;
        bool operator==(const Time &) const = default;
    };
    struct Place
    {
        QString query;
        bool operator==(const Place &) const = default;
    };
    struct News
    {
        QString query;
        bool operator==(const News &) const = default;
    };
    struct Define
    {
        QString word;
        bool operator==(const Define &) const = default;
    };
    struct Sports
    {
        QString team; // as typed
        bool operator==(const Sports &) const = default;
    };
    struct Image
    {
        QString query;
        ImageMode mode = ImageMode::Photo;
        bool operator==(const Image &) const = default;
    };
    struct Media
    {
        QString query;
        MediaPrefer prefer = MediaPrefer::Auto;
        bool operator==(const Media &) const = default;
    };

    using Value = std::variant<Weather, Equity, Fx, Wiki, Unit, Time, Place, News, Define, Sports,
                               Image, Media>;

    // A lookup is any one of its cases.
    template<typename Case>
    requires std::is_constructible_v<Value, Case> StructuredWidgetIntent(Case value)
        : m_value(std::move(value))
    {
    }

    WidgetKind kind() const { return WidgetKind(m_value.index()); }
    const Value &value() const { return m_value; }
    // The arguments when the lookup is of case `Case`, else null.
    template<typename Case> const Case *as() const { return std::get_if<Case>(&m_value); }

    // {"kind": "fx", "base": "USD", "quote": "EUR", "amount": 20}: the kind word and the
    // arguments under their names; absent optional arguments are left out.
    QJsonObject toJson() const;

    bool operator==(const StructuredWidgetIntent &other) const = default;

    // Whether a question that reads as a to-do ("Call Mom", "Buy Milk", "Show Tasks") may still
    // be taken for a bare name, a bare word or a show title. Not while the personal agent is on:
    // such a question is the agent's. Explicit cues ("who is …", "define …", "wikipedia …") and
    // every other kind are read either way.
    enum class TaskCaptures { MayMatch, LeftToAgent };

    // The lookup a question asks for, or nothing when it is no widget question. Pure, never
    // fails, callable from any thread.
    static std::optional<StructuredWidgetIntent>
    classify(const QString &question, TaskCaptures taskCaptures = TaskCaptures::MayMatch);

    // The first number in `text` ("1,5 евро" → 1.5, "12.5.3" → 12.5); nothing without digits
    // or when the number is not finite.
    static std::optional<double> parseAmount(const QString &text);

    static QString imageModeWord(ImageMode mode); // "photo", "gif", "meme"
    static QString mediaPreferWord(MediaPrefer prefer); // "auto", "book", "show"

private:
    Value m_value;
};

static_assert(std::variant_size_v<StructuredWidgetIntent::Value> == WidgetKindWords.size());
