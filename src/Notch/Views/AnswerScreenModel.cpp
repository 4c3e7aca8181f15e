/*
 * Gathers what the ask pipeline, the answer actions and the link preview know into the values the
 * answer screen binds to. Signals followed on the view model lead to refresh(), which compares a
 * snapshot of the values with the last one and emits the single changed() only when they differ.
 * The answer's text travels apart from that snapshot, through answerChanged(). The pointer resting
 * on the body and the body following the text's end are kept here, and together with each arriving
 * piece they decide when the scroll trigger counts up. User actions are handed on to the view
 * model, and without one they do nothing.
 */
#include "AnswerScreenModel.h"

#include "AnswerLinks.h"
#include "HistoryListModel.h"
#include "LLM/MarkdownLinkHarvest.h"
#include "Notch/Controller/NotchViewModel.h"
#include "NotchViewModelFollower.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>

QList<SourceLink> AnswerScreenModel::orphanSourceChips(const QString &answer,
                                                       const QList<SourceLink> &sources)
{
    return orphanSourceChips(MarkdownLinkHarvest::linksWebPage(answer), sources);
}

QList<SourceLink> AnswerScreenModel::orphanSourceChips(bool answerLinksWebPage,
                                                       const QList<SourceLink> &sources)
{
    if (answerLinksWebPage)
        return {};
    QList<SourceLink> kept;
    QSet<QString> seen;
    for (const SourceLink &source : sources) {
        // The prefix test is loose and case-sensitive: "HTTP:" is dropped here, while anything
        // merely starting with "http" passes and is left for chipsFor() to judge. For sources a,
        // b, a the result is a, b, and the title of the second a is lost.
        if (!source.url.startsWith(QLatin1String("http")) || seen.contains(source.url))
            continue;
        seen.insert(source.url);
        kept.append(source);
    }
    return kept;
}

QList<AnswerScreenModel::Chip> AnswerScreenModel::chipsFor(const QList<SourceLink> &sources)
{
    QList<Chip> chips;
    for (const SourceLink &source : sources) {
        // A source whose URL is turned down here gets no chip, so the result can be shorter than
        // the sources given.
        if (!AnswerLinks::webUrl(source.url))
            continue;
        chips.append({source.url, AnswerLinks::chipLabel(source.url), source.title});
    }
    return chips;
}

AnswerScreenModel::AnswerScreenModel(QObject *parent)
    : QObject(parent)
{
}

void AnswerScreenModel::setViewModel(NotchViewModel *vm)
{
    // Each signal in this list ends in refresh(). A value added to values() needs the signal it
    // depends on here too, or the screen keeps the old value until one of the others fires.
    if (!followViewModel(
            m_vm, vm, this,
            {{&NotchViewModel::askPipeline, &AskPipeline::questionChanged},
             {&NotchViewModel::askPipeline, &AskPipeline::answerChanged},
             {&NotchViewModel::askPipeline, &AskPipeline::isStreamingChanged},
             {&NotchViewModel::askPipeline, &AskPipeline::statusChanged},
             {&NotchViewModel::askPipeline, &AskPipeline::errorMessageChanged},
             {&NotchViewModel::askPipeline, &AskPipeline::sourcesChanged},
             {&NotchViewModel::askPipeline, &AskPipeline::widgetCardChanged},
             {&NotchViewModel::answerLinkPreview, &AnswerLinkPreview::stateChanged},
             {&NotchViewModel::answerActions, &AnswerActions::showCopiedChanged},
             {&NotchViewModel::answerActions, &AnswerActions::historySaveFailedChanged},
             &NotchViewModel::chromeChanged},
            &AnswerScreenModel::refresh))
        return;
    if (m_vm) {
        // The text is not in values(), so refresh() alone would not tell the views of a new piece;
        // this connection does.
        connect(m_vm->askPipeline(), &AskPipeline::answerChanged, this, [this] {
            Q_EMIT answerChanged();
            // a new piece: the end is asked for unless the body follows it by itself
            if (!m_followingEnd || m_hoveringAnswer)
                askForTheEnd();
        });
    }
    // The new view model may already hold an answer and sends no signal for it, so the text is
    // announced here once.
    Q_EMIT viewModelChanged();
    Q_EMIT answerChanged();
    refresh();
}

QVariantList AnswerScreenModel::values() const
{
    // Holds every property that notifies through changed(): one left out could change without the
    // views hearing of it. Being compared as a whole, the list needs the same order each time,
    // which this one expression gives.
    return {question(),    streaming(),      showsStatus(), status(),
            textWidth(),   copyVisible(),    copyIcon(),    copyTooltip(),
            copyEnabled(), showsThumbnail(), hasCard(),     card(),
            showsError(),  errorMessage(),   chips(),       needsScroll()};
}

void AnswerScreenModel::refresh()
{
    QVariantList next = values();
    if (next == m_values)
        return;
    // Stored before the signal, so a handler that leads back to refresh() finds equal values and
    // stops there.
    m_values = std::move(next);
    Q_EMIT changed();
}

QString AnswerScreenModel::question() const
{
    return m_vm ? m_vm->askPipeline()->question() : QString();
}

bool AnswerScreenModel::streaming() const
{
    return m_vm && m_vm->askPipeline()->isStreaming();
}

bool AnswerScreenModel::showsStatus() const
{
    if (!m_vm)
        return false;
    return (streaming() && m_vm->askPipeline()->hasStatus())
        || m_vm->answerActions()->historySaveFailed();
}

QString AnswerScreenModel::status() const
{
    if (!m_vm)
        return {};
    // A live status wins over a failed save: while the answer streams with a status, that status
    // shows, and the failure text takes its place once the stream ends. With neither, the
    // pipeline's text is returned, but showsStatus() is false then.
    if (!(streaming() && m_vm->askPipeline()->hasStatus())
        && m_vm->answerActions()->historySaveFailed())
        return HistoryListModel::writeErrorText;
    return m_vm->askPipeline()->statusText();
}

QString AnswerScreenModel::answer() const
{
    return m_vm ? m_vm->askPipeline()->answer() : QString();
}

quint64 AnswerScreenModel::answerRevision() const
{
    return m_vm ? m_vm->askPipeline()->answerRevision() : 0;
}

void AnswerScreenModel::askForTheEnd()
{
    ++m_scrollTrigger;
    Q_EMIT scrollTriggerChanged();
}

double AnswerScreenModel::textWidth() const
{
    return m_vm ? IslandSizing::answerContentWidth(m_vm->sizingInput()) : 0;
}

bool AnswerScreenModel::copyVisible() const
{
    // the same "answer is not empty" rule as the width kept free for the button
    if (!m_vm || m_vm->askPipeline()->isStreaming())
        return false;
    const QString answer = m_vm->askPipeline()->answer();
    // all_of() is true for an empty range, so an empty answer hides the button just as one of only
    // spaces and line breaks does.
    return !std::all_of(answer.begin(), answer.end(), [](QChar c) { return c.isSpace(); });
}

QString AnswerScreenModel::copyIcon() const
{
    return m_vm && m_vm->answerActions()->showCopied() ? QStringLiteral("checkmark")
                                                       : QStringLiteral("doc.on.doc");
}

QString AnswerScreenModel::copyTooltip() const
{
    return m_vm && m_vm->answerActions()->showCopied() ? QStringLiteral("Copied")
                                                       : QStringLiteral("Copy answer");
}

bool AnswerScreenModel::copyEnabled() const
{
    return m_vm && !m_vm->answerActions()->showCopied();
}

bool AnswerScreenModel::showsThumbnail() const
{
    return m_vm
        && m_vm->answerLinkPreview()->linkPreviewKind() != AnswerLinkPreview::LinkPreviewKind::None;
}

bool AnswerScreenModel::hasCard() const
{
    return m_vm && m_vm->askPipeline()->hasWidgetCard();
}

QJsonObject AnswerScreenModel::card() const
{
    return m_vm ? m_vm->askPipeline()->widgetCardForQml() : QJsonObject();
}

QUrl AnswerScreenModel::cardViewUrl() const
{
    // The file check wants the resource path with its leading ":/", and putting "qrc" before it
    // gives the "qrc:/" form of a URL. The property is CONSTANT, so bindings do not ask again
    // later.
    static const QString path = QStringLiteral(":/Brimlet/Widgets/Views/WidgetCardView.qml");
    if (!QFileInfo::exists(path))
        return {};
    return QUrl(QStringLiteral("qrc") + path);
}

bool AnswerScreenModel::showsError() const
{
    return m_vm && m_vm->askPipeline()->hasError();
}

QString AnswerScreenModel::errorMessage() const
{
    return m_vm ? m_vm->askPipeline()->errorText() : QString();
}

QList<AnswerScreenModel::Chip> AnswerScreenModel::chipList() const
{
    if (!m_vm)
        return {};
    // Takes the pipeline's own flag instead of the overload that scans the answer, since this runs
    // in each refresh(), and so for each streamed piece.
    return chipsFor(orphanSourceChips(m_vm->askPipeline()->answerLinksWebPage(),
                                      m_vm->askPipeline()->sources()));
}

QVariantList AnswerScreenModel::chips() const
{
    QVariantList list;
    for (const Chip &chip : chipList())
        list.append(QVariantMap {{QStringLiteral("url"), chip.url},
                                 {QStringLiteral("label"), chip.label},
                                 {QStringLiteral("tooltip"), chip.tooltip}});
    return list;
}

bool AnswerScreenModel::needsScroll() const
{
    return m_vm && IslandSizing::answerNeedsScroll(m_vm->sizingInput());
}

void AnswerScreenModel::setHoveringAnswer(bool hovering)
{
    // With a body that follows the end, three pieces arriving under the pointer count the trigger
    // up three times, and the pointer leaving counts it once more.
    if (m_hoveringAnswer == hovering)
        return;
    m_hoveringAnswer = hovering;
    Q_EMIT hoveringAnswerChanged();
    // the pointer leaving a body that follows the end: the pieces that came while it rested
    if (!hovering && m_followingEnd)
        askForTheEnd();
}

void AnswerScreenModel::setFollowingEnd(bool following)
{
    if (m_followingEnd == following)
        return;
    // Scrolled away from the end (by the user, or to show the control the keyboard went to),
    // the body stays where it was taken: only the next piece asks for the end again.
    m_followingEnd = following;
    Q_EMIT followingEndChanged();
}

void AnswerScreenModel::copy()
{
    // Checked here as well as in the button's state, since QML can call this directly: while
    // "Copied" shows, another copy does nothing.
    if (m_vm && copyEnabled())
        m_vm->answerActions()->copyAnswer();
}

void AnswerScreenModel::openLink(const QUrl &url)
{
    // An invalid URL is dropped. Others go on percent-encoded, so "é" in a path is sent as
    // "%C3%A9".
    if (m_vm && url.isValid())
        m_vm->answerActions()->openLink(url.toString(QUrl::FullyEncoded));
}

void AnswerScreenModel::openCard()
{
    if (m_vm)
        m_vm->answerActions()->openWidgetSource();
}

void AnswerScreenModel::updateCard(const QJsonObject &card)
{
    if (m_vm)
        m_vm->answerActions()->updateWidgetCard(card);
}

void AnswerScreenModel::reportCardHeight(double height)
{
    // hasCard() guards the dereference: a height that arrives after its card has gone is dropped.
    if (m_vm && hasCard())
        m_vm->updateMeasuredCardHeight(*m_vm->askPipeline()->widgetCard(), height);
}
