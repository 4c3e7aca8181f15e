#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <optional>

// A live activity a mini-app publishes: a short status row on the island's ask home that stays
// while the app is closed or runs in the background, either a session counting down to an end
// time (a focus timer) or a media player (a radio station).
struct MiniAppActivity
{
    enum class Kind { Session, Media };

    QString activityId; // the page's own id, unique within the app; trimmed, never empty
    QString appId;
    QString title; // trimmed, never empty; for media, the station or playlist
    std::optional<QString> detail; // the second line without an end time; for media, the track
    std::optional<QDateTime> endsAt;
    std::optional<QString> icon; // a symbol name, shown through MiniAppIcon::systemName
    std::optional<QUrl> artworkURL; // http or https only
    Kind kind = Kind::Session;
    bool isPlaying = false;

    // The app id, "|" and the activity id: the same activity id in two apps is two activities.
    QString id() const { return appId + QLatin1Char('|') + activityId; }

    // The row's second line at `now`: the countdown "mm:ss" to the end time (minutes uncapped,
    // 00:00 once past), else the trimmed detail.
    QString displayDetail(const QDateTime &now) const;

    static QString kindWord(Kind kind);
    static std::optional<Kind> kindFromWord(const QString &word);

    bool operator==(const MiniAppActivity &other) const = default;
};

// What the user or the desktop asks an activity's page to do; the words are what the page gets.
enum class MiniAppActivityAction { TogglePlay, Play, Pause, Previous, Next };

QString miniAppActivityActionWord(MiniAppActivityAction action);
