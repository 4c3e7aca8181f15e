#pragma once

#include "Widgets/Payloads/MediaPayload.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// How the media lookup decides whether a book, show or film a service found is the one the user
// asked about, which catalogue document to take, and which finished candidate to show. Pure
// functions of their arguments: no network, cache or clock.
//
// The query given to the last four is always the title part of splitYear(), never the text with
// its year.
class MediaTitleScoring
{
public:
    struct YearSplit
    {
        QString title;
        std::optional<QString> yearHint; // the year as it stood in the query ("2021")
        bool operator==(const YearSplit &) const = default;
    };

    // The first year 1900–2099 standing as a word is taken out ("Dune 2021" gives "Dune" and
    // "2021"); when nothing else is left the title part keeps the year ("1984", "1984").
    static YearSplit splitYear(const QString &query);

    // Lower-case words of letters, marks and digits, cut at the first "(":
    // "Harry Potter & the Philosopher's Stone (book)" -> "harry potter the philosopher s stone".
    static QString normalize(const QString &text);

    // How well a title matches the query, 0 to 100.
    static int titleRelevance(const QString &title, const QString &query);

    // A catalogue document's quality: a cover, a rating and up to 50 ratings, 0 to 10.
    static qint64 scoreDoc(const QJsonObject &document);

    // The document of the highest score (relevance first, then the year, then quality; the
    // earlier wins a tie), or nothing when none is relevant enough.
    static std::optional<QJsonObject> pickOpenLibraryDoc(const QList<QJsonObject> &documents,
                                                         const QString &query,
                                                         const std::optional<QString> &yearHint);

    // A finished candidate's score: relevance, the year, its kind, a poster and a rating, less
    // a penalty for a title longer than the query.
    static qint64 candidateScore(const MediaPayload &candidate, const QString &query,
                                 const std::optional<QString> &yearHint);

    // Least relevance of a catalogue document or a show, and of a film page.
    static constexpr int MinimumRelevance = 70;
    static constexpr int MinimumFilmRelevance = 60;
};
