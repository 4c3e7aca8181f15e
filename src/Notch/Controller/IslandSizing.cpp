#include "IslandSizing.h"

#include "AnswerHeight.h"
#include "LLM/MarkdownLinkHarvest.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double minClosedWidth = 120;
constexpr double notchWidthPadding = 12;
constexpr double minClosedHeight = 24;
constexpr double wideMinimum = 520;
constexpr double askHomeMinimumWidth = 440;
constexpr double hoverGrowWidth = 28;
constexpr double hoverGrowHeight = 10;
// The week calendar's content below the notch band: 4 + 68 + 392 + 36 + 16.
constexpr double weekCalendarContent = 516;
constexpr double minimumCap = 320;
constexpr double measuredFloor = 48;

constexpr double thumbnailHeight = 72;
// the install prompt's line naming the app a package replaces: two lines and their spacing
constexpr double replacementLineHeight = 48;

// trimmed().isEmpty() without copying a long answer at every step of its stream
bool blank(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

double IslandSizing::closedWidth(const NotchGeometry &geometry)
{
    return std::max(geometry.width + notchWidthPadding, minClosedWidth);
}

double IslandSizing::closedHeight(const NotchGeometry &geometry)
{
    return std::max(geometry.height, minClosedHeight);
}

double IslandSizing::wideWidth(const NotchGeometry &geometry)
{
    return std::max(closedWidth(geometry), wideMinimum);
}

QSizeF IslandSizing::closedGrownSize(const NotchGeometry &geometry)
{
    return {closedWidth(geometry) + hoverGrowWidth, closedHeight(geometry) + hoverGrowHeight};
}

double IslandSizing::ceil8(double x)
{
    return std::ceil(x * 0.125) * 8;
}

double IslandSizing::panelMaxHeight(const Input &in)
{
    return panelMaxHeight(in.geometry);
}

double IslandSizing::panelMaxHeight(const NotchGeometry &geometry)
{
    const double h0 = closedHeight(geometry);
    const double H = geometry.screenFrame.height();
    return std::ceil(std::min(h0 + weekCalendarContent, std::max(H * 0.55, minimumCap)));
}

double IslandSizing::windowHeight(const NotchGeometry &geometry)
{
    // The tallest islands (a long list, the week) are the largest height rounded up to 8 points,
    // which half the screen does not always hold: a little less on a 1080-point screen, and far
    // less on a short one (1080 lines at twice the scale give 540 points, half of it 270 for an
    // island of at least 320). The window then reaches as far down as they do.
    const double H = geometry.screenFrame.height();
    return std::min(std::max(std::round(H * 0.5), ceil8(panelMaxHeight(geometry))), std::floor(H));
}

double IslandSizing::answerMaxHeight(const Input &in)
{
    const double half = in.geometry.screenFrame.height() * 0.5;
    return std::min(std::max({panelMaxHeight(in), half, minimumCap}), windowHeight(in.geometry));
}

double IslandSizing::askHomeIdealHeight(const Input &in)
{
    double height = closedHeight(in.geometry) + 8;
    height += std::clamp(in.askFieldHeight, 40.0, 140.0);
    if (const int n = in.homeStripActivityCount; n > 0)
        height += 52.0 * n + 8 + 6.0 * (n - 1);
    if (const int k = std::min(in.pinnedHomeAppCount, 4); k > 0)
        height += 34.0 * k + 30 + 6.0 * (k - 1);
    if (const int j = std::min(in.homeTodayCount, 5); j > 0)
        height += 34.0 * j + 30 + 6.0 * (j - 1);
    if (in.hasStatus)
        height += 24;
    if (in.hasError)
        height += 24;
    return height + 14;
}

double IslandSizing::answerChrome(const Input &in)
{
    const double field = std::clamp(in.askFieldHeight, 36.0, 140.0);
    return closedHeight(in.geometry) + 8 + 24 + field + 22 + 16;
}

double IslandSizing::answerContentWidth(const Input &in)
{
    double width = wideWidth(in.geometry) - 66;
    if (in.hasLinkPreview)
        width = std::max(width - 72 - 10, 120.0);
    if (!in.isStreaming && !blank(in.answer))
        width = std::max(width - 28 - 8, 80.0);
    return width;
}

double IslandSizing::answerEstimatedHeight(const Input &in)
{
    const double width = answerContentWidth(in);
    const double text = in.answerTextHeight
        ? in.answerTextHeight(in.answer, width)
        : AnswerHeight::markdown(in.answer, width, IslandSizing::answerFontSize,
                                 IslandSizing::answerLineSpacing);
    return answerEstimateWith(in, text);
}

double IslandSizing::answerEstimateWith(const Input &in, double textHeight)
{
    const bool linksWebPage = in.answerLinksWebPage ? *in.answerLinksWebPage
                                                    : MarkdownLinkHarvest::linksWebPage(in.answer);
    const bool chipsShown = in.hasSources && !linksWebPage;
    double height = answerChrome(in);
    if (chipsShown || in.hasError)
        height += 10;
    if (in.hasError)
        height += 18;
    if (chipsShown)
        height += 28;
    const double thumbnail = in.hasLinkPreview ? thumbnailHeight : 0;
    height += std::max({textHeight, thumbnail, 20.0});
    if (in.widgetCardHeight)
        height += *in.widgetCardHeight + 10;
    return height;
}

// For the island's size only: past the answer screen's largest height the exact figure does not
// matter. The answer's text is laid out only until it passes that height, so a long answer costs
// nothing more as it streams on; and when the answer, measured in a wider column, already passes
// it, it does so in this one too, and it is not laid out again (at the end of a stream the copy
// button narrows the column) only to learn that.
double IslandSizing::answerSizingEstimate(const Input &in)
{
    if (in.answerTextHeight)
        return answerEstimatedHeight(in);
    const double width = answerContentWidth(in);
    const double limit = answerMaxHeight(in) + 0.5;
    if (const std::optional<double> wider
        = AnswerHeight::measuredAtWider(in.answer, width, answerFontSize, answerLineSpacing)) {
        const double atLeast = answerEstimateWith(in, *wider);
        if (atLeast > limit)
            return atLeast;
    }
    // the text's height from which on the estimate passes the limit
    const double empty = answerEstimateWith(in, 0);
    const double floor = std::max(in.hasLinkPreview ? thumbnailHeight : 0.0, 20.0);
    const double textLimit = limit - (empty - floor);
    return answerEstimateWith(
        in,
        AnswerHeight::markdownUpTo(in.answer, width, answerFontSize, answerLineSpacing, textLimit));
}

bool IslandSizing::answerNeedsScroll(const Input &in)
{
    // The screen as measured counts too: a header of two lines is taller than the estimate.
    const double measured = in.measuredAnswerHeight > measuredFloor ? in.measuredAnswerHeight : 0;
    return std::max(answerSizingEstimate(in), measured) > answerMaxHeight(in) + 0.5;
}

bool IslandSizing::calendarNeedsScroll(const Input &in)
{
    switch (in.calendarScope) {
    case CalendarScope::Day:
        return in.calendarDayItemCount > 6;
    case CalendarScope::Week:
        return panelMaxHeight(in) + 0.5 < closedHeight(in.geometry) + weekCalendarContent;
    case CalendarScope::Month:
        return false;
    }
    return false;
}

double IslandSizing::idleGrow(const Input &in)
{
    if (in.state != IslandState::Idle || in.presentedContent || in.isCollapsing || in.expandedShape)
        return 0;
    return std::min(std::max(in.isHovering ? 1.0 : 0.0, in.launchFlashIntensity), 1.0);
}

QSizeF IslandSizing::size(IslandState screen, const Input &in)
{
    const double w0 = closedWidth(in.geometry);
    const double h0 = closedHeight(in.geometry);
    const double W = wideWidth(in.geometry);
    const double half = in.geometry.screenFrame.height() * 0.5;
    const double PM = panelMaxHeight(in);

    switch (screen) {
    case IslandState::Idle: {
        const double g = idleGrow(in);
        return {w0 + hoverGrowWidth * g, h0 + hoverGrowHeight * g};
    }
    case IslandState::Listening:
    case IslandState::Thinking:
        return {std::max(w0, askHomeMinimumWidth), std::min(askHomeIdealHeight(in), PM)};
    case IslandState::Answering: {
        const double E = answerSizingEstimate(in);
        const double M = in.measuredAnswerHeight > measuredFloor ? in.measuredAnswerHeight : 0;
        // While the answer streams the estimate leads, so the island grows ahead of the text.
        // Once it has ended and its screen is measured, that is its height: an estimate (of a
        // card, a thumbnail) may be off either way.
        const bool settled = M > 0 && !in.isStreaming && !answerNeedsScroll(in);
        const double H = settled ? M : std::max(M, E);
        return {W, std::ceil(std::min(H + 2, answerMaxHeight(in)))};
    }
    case IslandState::History:
        return {W, in.historyEntryCount > 0 ? ceil8(PM) : ceil8(std::min(h0 + 100, PM))};
    case IslandState::Apps: {
        if (in.hasPendingMiniAppInstall)
            return {W,
                    ceil8(std::min(
                        h0 + 200 + (in.pendingInstallReplaces ? replacementLineHeight : 0), PM))};
        const int n = in.miniAppCount;
        double rows = 0;
        if (n <= 0)
            rows = 52;
        else if (n == 1)
            rows = 64;
        else if (n <= 7)
            rows = n * 64.0 + (n - 1) * 8.0;
        else
            rows = 496;
        const double status = in.hasMiniAppsStatus ? 24 : 0;
        return {W, ceil8(std::min(h0 + 100 + rows + status, PM))};
    }
    case IslandState::MiniApp: {
        const double cap = std::max(half, minimumCap);
        if (in.miniAppMeasuredHeight > measuredFloor)
            return {W, std::min(in.miniAppMeasuredHeight, cap)};
        const double B = std::max(in.miniAppBodyHeight, 64.0);
        const double b = half < minimumCap ? std::min(B, 224.0) : std::min(B, half - 96);
        return {W, std::min(h0 + 43 + b, cap)};
    }
    case IslandState::Tasks:
        // no tasks: the empty state, or taller when more (a banner, an error) sits above it
        return {W,
                in.taskCount > 0 ? ceil8(PM)
                                 : ceil8(std::min(std::max(h0 + 192, in.measuredTasksHeight), PM))};
    case IslandState::Calendar: {
        double list = 0;
        switch (in.calendarScope) {
        case CalendarScope::Week:
            list = 428;
            break;
        case CalendarScope::Month:
            list = 292;
            break;
        case CalendarScope::Day: {
            const int n = in.calendarDayItemCount;
            if (n <= 1)
                list = 84;
            else if (n <= 8)
                list = n * 64.0 + (n - 1) * 6.0 + 20;
            else
                list = 574;
            break;
        }
        }
        return {W, ceil8(std::min(h0 + 88 + list, PM))};
    }
    case IslandState::Proposals: {
        const int n = in.proposalCount;
        const double cards = n < 2 ? 128 : std::min(n, 4) * 88.0 + 40;
        return {W, ceil8(std::min(h0 + 96 + cards, PM))};
    }
    }
    return {w0, h0};
}

QSizeF IslandSizing::target(const Input &in)
{
    if (in.presentedContent && *in.presentedContent != IslandState::Idle)
        return size(*in.presentedContent, in);
    return size(in.state, in);
}
