/*
 * Checks the island's widths and heights against sums worked out by hand, with plain numbers in
 * place of a real window and real text. Each test fills an Input, starting from a screen geometry
 * and a text measurer that reports 0, and hands it to IslandSizing's functions together with the
 * state to size. Most sums start from the height at the top, 32 points on the notched screen and
 * 24 without a notch, and stop at the panel cap. A changed constant in the sizing therefore shows
 * up in several tables at once, and the sums beside the rows tell which part moved.
 */
#include "IslandTestSupport.h"
#include "Notch/Controller/IslandSizing.h"

#include <QTest>

using Input = IslandSizing::Input;
using IslandTest::macBook;
// The data tables carry a whole geometry in one column. Qt Test keeps row values by their meta
// type, which this makes known for the struct.
Q_DECLARE_METATYPE(NotchGeometry)

class TestIslandSizing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name ending in _data: that one fills the
    // table, then the test runs once for each row. Renaming one of the two breaks the pair.
    void closedPill_data();
    void closedPill();
    void panelCap_data();
    void panelCap();
    void screenHeights_data();
    void screenHeights();
    void tallestIslandFitsItsWindow_data();
    void tallestIslandFitsItsWindow();
    void askHome();
    void answer();
    void miniApp_data();
    void miniApp();
    void scrollFlags();
};

namespace {

// Sets the screen frame only and leaves the notch fields at their defaults. The sums for such a
// screen start from 24 points at the top.
NotchGeometry plainScreen(double height)
{
    NotchGeometry g;
    g.screenFrame = QRectF(0, 0, 1000, height);
    return g;
}

// The measurer that reports 0 keeps text out of the sums. Tests about answers put in one of their
// own.
Input inputFor(const NotchGeometry &g)
{
    Input in;
    in.geometry = g;
    in.answerTextHeight = [](const QString &, double) { return 0.0; };
    return in;
}

} // namespace

void TestIslandSizing::closedPill_data()
{
    QTest::addColumn<double>("notchWidth");
    QTest::addColumn<double>("notchHeight");
    QTest::addColumn<bool>("hovering");
    QTest::addColumn<double>("flash");
    QTest::addColumn<QSizeF>("expected");

    // The pill is 12 points wider than the notch: 185 + 12 = 197.
    QTest::newRow("185 × 32") << 185.0 << 32.0 << false << 0.0 << QSizeF(197, 32);
    // Hovering adds 28 to the width and 10 to the height: 197 + 28 = 225, 32 + 10 = 42.
    QTest::newRow("185 × 32 hovered") << 185.0 << 32.0 << true << 0.0 << QSizeF(225, 42);
    // Both minimums apply: 100 + 12 = 112 is raised to 120, and 20 to 24.
    QTest::newRow("narrow, low notch") << 100.0 << 20.0 << false << 0.0 << QSizeF(120, 24);
    // The glow grows the pill by the same 28 × 10 in proportion to its intensity: at 0.5 that is
    // 14 and 5, giving 211 × 37.
    QTest::newRow("half-way rainbow") << 185.0 << 32.0 << false << 0.5 << QSizeF(211, 37);
    QTest::newRow("rainbow above 1 caps") << 185.0 << 32.0 << false << 1.7 << QSizeF(225, 42);
}

void TestIslandSizing::closedPill()
{
    QFETCH(double, notchWidth);
    QFETCH(double, notchHeight);
    QFETCH(bool, hovering);
    QFETCH(double, flash);
    QFETCH(QSizeF, expected);
    NotchGeometry g = macBook();
    g.width = notchWidth;
    g.height = notchHeight;
    Input in = inputFor(g);
    in.isHovering = hovering;
    in.launchFlashIntensity = flash;
    QCOMPARE(IslandSizing::size(IslandState::Idle, in), expected);

    // growth belongs to the pill at rest only
    in.isCollapsing = true;
    // The row's hover and flash are still set, so only the collapsing flag can have removed the
    // growth.
    QCOMPARE(IslandSizing::size(IslandState::Idle, in),
             QSizeF(std::max(notchWidth + 12, 120.0), std::max(notchHeight, 24.0)));
}

void TestIslandSizing::panelCap_data()
{
    QTest::addColumn<NotchGeometry>("geometry");
    QTest::addColumn<double>("cap");
    QTest::newRow("982 with 32 notch") << macBook() << 541.0;
    // 330 is 0.55 of 600. The cap stops following the screen further up: 1440 points get 540, not
    // 792.
    QTest::newRow("600 without notch") << plainScreen(600) << 330.0;
    QTest::newRow("tall screen") << plainScreen(1440) << 540.0;
}

void TestIslandSizing::panelCap()
{
    QFETCH(NotchGeometry, geometry);
    QFETCH(double, cap);
    QCOMPARE(IslandSizing::panelMaxHeight(inputFor(geometry)), cap);
}

// The window the island hangs in is half the screen, or taller where an island is: a long list
// (rounded up to 8 points) on a 982- or 1080-point screen, and every island of at least 320
// points on a short screen (1080 lines at twice the scale), would otherwise be cut at its edge.
void TestIslandSizing::tallestIslandFitsItsWindow_data()
{
    QTest::addColumn<NotchGeometry>("geometry");
    QTest::addColumn<double>("window");
    QTest::newRow("notched 982") << macBook() << 544.0;
    QTest::newRow("1080") << plainScreen(1080) << 544.0;
    QTest::newRow("1440") << plainScreen(1440) << 720.0;
    // Half of 540 is 270, below the least window height of 320.
    QTest::newRow("1080 lines at 2x") << plainScreen(540) << 320.0;
}

void TestIslandSizing::tallestIslandFitsItsWindow()
{
    QFETCH(NotchGeometry, geometry);
    QFETCH(double, window);
    QCOMPARE(IslandSizing::windowHeight(geometry), window);
    Input in = inputFor(geometry);
    // Enough content to push the lists to their cap, and a text far taller than any screen here,
    // so that the limits decide the heights and not the content.
    in.historyEntryCount = 3;
    in.taskCount = 2;
    in.miniAppCount = 9;
    in.calendarScope = IslandSizing::CalendarScope::Week;
    in.answerTextHeight = [](const QString &, double) { return 5000.0; };
    in.answer = QStringLiteral("long");
    for (IslandState state : {IslandState::History, IslandState::Tasks, IslandState::Apps,
                              IslandState::Calendar, IslandState::Answering}) {
        const double height = IslandSizing::size(state, in).height();
        QVERIFY2(height <= window,
                 qPrintable(QStringLiteral("%1 is %2 tall").arg(int(state)).arg(height)));
    }
}

void TestIslandSizing::screenHeights_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("variant");
    QTest::addColumn<double>("height");

    // The screen column is an int, so states are cast here and cast back in the test.
    const int history = int(IslandState::History);
    const int apps = int(IslandState::Apps);
    const int tasks = int(IslandState::Tasks);
    const int calendar = int(IslandState::Calendar);
    const int proposals = int(IslandState::Proposals);
    // h0 = 32, PM = 541
    QTest::newRow("history with entries") << history << 3 << 0 << 544.0;
    QTest::newRow("empty history") << history << 0 << 0 << 136.0;
    QTest::newRow("empty tasks") << tasks << 0 << 0 << 224.0;
    QTest::newRow("tasks with entries") << tasks << 2 << 0 << 544.0;
    // One app takes 64 beyond the 32 + 100, two take 136: a further app adds 72.
    QTest::newRow("apps 0") << apps << 0 << 0 << 184.0; // 32+100+52 = 184
    QTest::newRow("apps 1") << apps << 1 << 0 << 200.0; // 196 → 200
    QTest::newRow("apps 2") << apps << 2 << 0 << 272.0; // 268 → 272
    QTest::newRow("apps 9") << apps << 9 << 0 << 544.0; // 628 capped at 541 → 544
    QTest::newRow("apps 1 with status") << apps << 1 << 1 << 224.0; // 220 → 224
    // The five apps do not count: while an install waits for its answer, the height is that of the
    // prompt.
    QTest::newRow("pending install") << apps << 5 << 2 << 232.0; // 232
    QTest::newRow("day, 1 item") << calendar << 1 << 0 << 208.0; // 32+88+84 = 204 → 208
    QTest::newRow("day, 2 items") << calendar << 2 << 0 << 280.0; // 274 → 280
    QTest::newRow("day, 8 items") << calendar << 8 << 0 << 544.0; // 694 → cap
    QTest::newRow("week") << calendar << 0 << 1 << 544.0; // 548 → cap
    QTest::newRow("month") << calendar << 0 << 2 << 416.0; // 412 → 416
    // The list part is 40 + 88 for each proposal, with at least one counted: none and one both
    // give 128, two give 216. Five give 392, which is the height of four.
    QTest::newRow("0 proposals") << proposals << 0 << 0 << 256.0; // 32+96+128
    QTest::newRow("1 proposal") << proposals << 1 << 0 << 256.0;
    QTest::newRow("2 proposals") << proposals << 2 << 0 << 344.0; // 32+96+216
    QTest::newRow("5 proposals") << proposals << 5 << 0 << 520.0; // 32+96+392
}

void TestIslandSizing::screenHeights()
{
    QFETCH(int, screen);
    QFETCH(int, count);
    QFETCH(int, variant);
    QFETCH(double, height);
    Input in = inputFor(macBook());
    // The same count goes into every counter, and the row's screen decides which of them matters.
    // The variant likewise stands for a status or a week, or for a pending install or a month.
    in.historyEntryCount = count;
    in.taskCount = count;
    in.miniAppCount = count;
    in.hasMiniAppsStatus = variant == 1;
    in.hasPendingMiniAppInstall = variant == 2;
    in.calendarDayItemCount = count;
    in.calendarScope = variant == 1 ? IslandSizing::CalendarScope::Week
        : variant == 2              ? IslandSizing::CalendarScope::Month
                                    : IslandSizing::CalendarScope::Day;
    in.proposalCount = count;
    const QSizeF size = IslandSizing::size(IslandState(screen), in);
    QCOMPARE(size.width(), 520.0);
    QCOMPARE(size.height(), height);
}

void TestIslandSizing::askHome()
{
    Input in = inputFor(macBook());
    // 32 + 8 + 40 + 14
    QCOMPARE(IslandSizing::size(IslandState::Listening, in), QSizeF(440, 94));
    in.homeStripActivityCount = 2; // 52·2 + 8 + 6 = 118
    in.pinnedHomeAppCount = 6; // capped at 4: 136 + 30 + 18 = 184
    in.homeTodayCount = 1; // 34 + 30 = 64
    in.hasStatus = true;
    in.hasError = true;
    in.askFieldHeight = 300; // clamped to 140
    // The sum is 608, well over the cap, so the next check has something to cut.
    QCOMPARE(IslandSizing::askHomeIdealHeight(in), 32 + 8 + 140 + 118 + 184 + 64 + 48 + 14.0);
    // and the island stops at the panel cap
    QCOMPARE(IslandSizing::size(IslandState::Thinking, in).height(), 541.0);
}

void TestIslandSizing::answer()
{
    Input in = inputFor(macBook());
    // Written by the measurer below, this shows the width the sizing asked the text to be laid out
    // in, which its results do not tell.
    double measuredWidth = 0;
    in.answerTextHeight = [&](const QString &, double width) {
        measuredWidth = width;
        return 100.0;
    };
    in.answer = QStringLiteral("Paris is the capital.");
    in.hasSources = true;
    // chrome 32+8+24+40+22+16 = 142, chips 10 + 28, text 100
    QCOMPARE(IslandSizing::answerEstimatedHeight(in), 280.0);
    QCOMPARE(measuredWidth,
             520.0 - 66 - 36); // a finished, non-empty answer reserves its copy button
    // The island is 2 points taller than the estimate: 280 + 2. The same 2 is added to a measured
    // height below.
    QCOMPARE(IslandSizing::size(IslandState::Answering, in), QSizeF(520, 282));

    // inline links hide the chips; a measured height above 48 wins when larger
    in.answer = QStringLiteral("See [the source](https://example.org).");
    in.measuredAnswerHeight = 400;
    QCOMPARE(IslandSizing::size(IslandState::Answering, in).height(), 402.0);
    // a measurement of 48 or less is ignored
    in.measuredAnswerHeight = 40;
    // No 38 for chips here: sources are still set, but the answer has its own link.
    QCOMPARE(IslandSizing::size(IslandState::Answering, in).height(), 142.0 + 100 + 2);
    // a link preview narrows the text and counts as at least 72 tall; a card adds its estimate
    in.hasLinkPreview = true;
    in.isStreaming = true;
    in.widgetCardHeight = 156;
    in.answerTextHeight = [&](const QString &, double width) {
        measuredWidth = width;
        return 10.0;
    };
    // The text measures 10, so the preview's 72 counts instead. The card's 156 comes with 10 of
    // spacing, hence 166.
    QCOMPARE(IslandSizing::answerEstimatedHeight(in), 142.0 + 72 + 166);
    // While streaming there is no copy button, so the 36 reserved for it above is not taken off.
    // The 82 is what the preview takes.
    QCOMPARE(measuredWidth, 520.0 - 66 - 82);
    // a huge answer stops at the largest of the cap, half the screen and 320 (the cap, 541 here:
    // the window the island hangs in reaches as far as the tallest island, 544)
    in.answerTextHeight = [](const QString &, double) { return 5000.0; };
    QCOMPARE(IslandSizing::size(IslandState::Answering, in).height(), 541.0);
    QVERIFY(IslandSizing::answerNeedsScroll(in));
    // an answer the estimate fits but the screen measured taller scrolls too
    in.answerTextHeight = [](const QString &, double) { return 200.0; };
    in.widgetCardHeight.reset();
    in.measuredAnswerHeight = 0;
    // The estimate is 142 + 200 = 342, under the cap of 541, and a measured height of 0 means none
    // yet.
    QVERIFY(!IslandSizing::answerNeedsScroll(in));
    in.measuredAnswerHeight = 560;
    QVERIFY(IslandSizing::answerNeedsScroll(in));
    QCOMPARE(IslandSizing::size(IslandState::Answering, in).height(), 541.0);
}

void TestIslandSizing::miniApp_data()
{
    QTest::addColumn<double>("screenHeight");
    QTest::addColumn<double>("measured");
    QTest::addColumn<double>("body");
    QTest::addColumn<double>("height");
    // h0 24 without a notch
    QTest::newRow("measured") << 982.0 << 300.0 << 160.0 << 300.0;
    // Half of 982 is 491.
    QTest::newRow("measured, capped at half") << 982.0 << 900.0 << 160.0 << 491.0;
    // With nothing measured yet, the height is 24 at the top, 43 of chrome and the body. Row
    // values must have exactly the column's type, so the .0 that makes the sum a double is needed.
    QTest::newRow("body") << 982.0 << 0.0 << 160.0 << 24 + 43 + 160.0;
    QTest::newRow("tiny body") << 982.0 << 0.0 << 10.0 << 24 + 43 + 64.0;
    // 982 / 2 − 96 = 395.
    QTest::newRow("body capped at half − 96") << 982.0 << 0.0 << 900.0 << 24 + 43 + 395.0;
    // Half of 500 less 96 is only 154, so the body's cap is held at 224: 24 + 43 + 224 = 291. This
    // may exceed half the screen, which limits a measured height only.
    QTest::newRow("small screen caps body at 224") << 500.0 << 0.0 << 900.0 << 291.0;
}

void TestIslandSizing::miniApp()
{
    QFETCH(double, screenHeight);
    QFETCH(double, measured);
    QFETCH(double, body);
    QFETCH(double, height);
    Input in = inputFor(plainScreen(screenHeight));
    in.miniAppMeasuredHeight = measured;
    in.miniAppBodyHeight = body;
    QCOMPARE(IslandSizing::size(IslandState::MiniApp, in).height(), height);
}

void TestIslandSizing::scrollFlags()
{
    Input in = inputFor(macBook());
    in.calendarDayItemCount = 6;
    QVERIFY(!IslandSizing::calendarNeedsScroll(in));
    in.calendarDayItemCount = 7;
    QVERIFY(IslandSizing::calendarNeedsScroll(in));
    in.calendarScope = IslandSizing::CalendarScope::Week;
    QVERIFY(IslandSizing::calendarNeedsScroll(in)); // 541 < 548
    // Without a notch the week takes 24 + 516 = 540, exactly the cap of this screen. Scrolling
    // starts above the cap, not at it.
    in.geometry = plainScreen(1440);
    QVERIFY(!IslandSizing::calendarNeedsScroll(in)); // 540 = 24 + 516
}

QTEST_MAIN(TestIslandSizing)
#include "tst_islandsizing.moc"
