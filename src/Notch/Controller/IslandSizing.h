#pragma once

#include "IslandState.h"
#include "NotchGeometry.h"

#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

// The island's size for each screen, from the notch and from what the screen shows. Plain
// values in, plain values out: the view-model fills an Input from its state and its stores.
class IslandSizing
{
public:
    enum class CalendarScope { Day, Week, Month };

    // the answer's text as the answer screen sets it
    static constexpr double answerFontSize = 14;
    static constexpr double answerLineSpacing = 2;

    struct Input
    {
        NotchGeometry geometry;

        IslandState state = IslandState::Idle;
        std::optional<IslandState> presentedContent;
        bool isCollapsing = false;
        bool expandedShape = false;
        bool isHovering = false;
        double launchFlashIntensity = 0;

        double askFieldHeight = 40;
        double measuredAnswerHeight = 0;
        double miniAppMeasuredHeight = 0;
        double miniAppBodyHeight = 160;

        // the ask home's strips and lines
        int homeStripActivityCount = 0;
        int pinnedHomeAppCount = 0;
        int homeTodayCount = 0;
        bool hasStatus = false;
        bool hasError = false;

        // the answer screen
        QString answer;
        // whether `answer` links a web page itself; read from it when not set
        std::optional<bool> answerLinksWebPage;
        bool hasSources = false;
        bool hasLinkPreview = false;
        bool isStreaming = false;
        // the card's height: as laid out once measured, else its kind's estimate
        std::optional<double> widgetCardHeight;
        // Height of the answer's markdown at a width; AnswerHeight::markdown when not set.
        std::function<double(const QString &, double)> answerTextHeight;

        // the lists
        int historyEntryCount = 0;
        int miniAppCount = 0;
        bool hasMiniAppsStatus = false;
        bool hasPendingMiniAppInstall = false;
        // the pending install replaces an installed app, which its prompt says in a line more
        bool pendingInstallReplaces = false;
        int taskCount = 0;
        double measuredTasksHeight = 0; // the tasks screen's natural height, paddings included
        CalendarScope calendarScope = CalendarScope::Day;
        int calendarDayItemCount = 0; // day items plus overdue items
        int proposalCount = 0;
    };

    // the closed pill's width and height, and the width of the wide screens
    static double closedWidth(const NotchGeometry &geometry);
    static double closedHeight(const NotchGeometry &geometry);
    static double wideWidth(const NotchGeometry &geometry);
    // the closed pill at its largest: hovered, or at the height of the launch flash
    static QSizeF closedGrownSize(const NotchGeometry &geometry);
    // a multiple of 8 at or above x
    static double ceil8(double x);

    static double panelMaxHeight(const Input &in);
    static double panelMaxHeight(const NotchGeometry &geometry);
    // The height of the window the island hangs in: half the screen, or as tall as the tallest
    // island where that is more. The island is never taller, or its bottom (the answer's
    // follow-up field, a list's last rows) would be cut off.
    static double windowHeight(const NotchGeometry &geometry);
    // The answer screen's largest height.
    static double answerMaxHeight(const Input &in);
    static double askHomeIdealHeight(const Input &in);
    static double answerChrome(const Input &in);
    static double answerContentWidth(const Input &in);
    static double answerEstimatedHeight(const Input &in);
    // The estimate with the answer's text taken as `textHeight` high.
    static double answerEstimateWith(const Input &in, double textHeight);
    // The estimate as far as the island's size needs it: exact up to the largest height, at
    // least as large beyond it.
    static double answerSizingEstimate(const Input &in);
    static bool answerNeedsScroll(const Input &in);
    static bool calendarNeedsScroll(const Input &in);
    static double idleGrow(const Input &in);

    static QSizeF size(IslandState screen, const Input &in);
    // The presented screen while it is still drawn (a collapse keeps its size), else the state.
    static QSizeF target(const Input &in);
};
