/*
 * Keeps an editor item and the controller's text equal in both directions, works out the height of
 * the capsule around it, moves the focus to it and handles Return, Tab and paste in its place. The
 * input setters store, notify and end in update(), which waits until there is an editor and the
 * component is complete, then applies text, caret, enabled state, focus and height in that order.
 * What the user types comes back through editorTextChanged(), where m_syncing tells it from text
 * written here. The editor is driven through property, signal and method names, so these must
 * exist on whatever item is set.
 */
#include "AskGrowingFieldController.h"

#include "Platform/Desktop/PanelWindow.h"
#include "Platform/Time/Clock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

using namespace std::chrono_literals;

namespace {

// the focus attempts a raised focus generation makes after the first one
constexpr std::chrono::milliseconds focusRetries[] = {80ms, 220ms};

// Matched by class name, inherited classes included, so a renamed class would stop matching
// without a build error. The answer's text counts as well: an unforced focus attempt leaves it
// alone while someone selects in it.
bool isTextControl(const QObject *item)
{
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")
        || item->inherits("AnswerMarkdownText");
}

} // namespace

AskGrowingFieldController::AskGrowingFieldController(QObject *parent)
    : QObject(parent)
{
}

AskGrowingFieldController::~AskGrowingFieldController()
{
    if (m_editor)
        m_editor->removeEventFilter(this);
}

AskGrowingFieldController::TextArea
AskGrowingFieldController::textArea(double usedHeight, double minHeight, double maxHeight)
{
    // Text clearly shorter than the minimum gets the minimum height and half the spare room,
    // rounded down, as the second value: 20 in a minimum of 30 gives 30 and 5. Otherwise two
    // points are added and the sum is clamped: with a maximum of 100, 40 gives 42, while 99 wants
    // 101 and gives 100 with the last value true, since 101 is more than half a point over.
    if (usedHeight < minHeight - 1)
        return {minHeight, std::max(std::floor((minHeight - usedHeight) / 2), 0.0), false};
    const double wanted = usedHeight + 2;
    return {std::min(std::max(minHeight, wanted), maxHeight), 0, wanted > maxHeight + 0.5};
}

double AskGrowingFieldController::textAreaMinHeight() const
{
    // The bounds set from outside are for the whole capsule; the padding comes off here and is
    // added again when recomputeHeight() reports.
    return std::max(m_minHeight - capsulePadding, textAreaFloor);
}

double AskGrowingFieldController::textAreaMaxHeight() const
{
    // Never below the minimum, so textArea() gets bounds in order even when the maximum set is the
    // smaller one.
    return std::max(m_maxHeight - capsulePadding, textAreaMinHeight());
}

void AskGrowingFieldController::setEditor(QQuickItem *editor)
{
    if (m_editor == editor)
        return;
    // Without this the former editor would go on feeding its keys and text into this controller.
    if (m_editor) {
        m_editor->removeEventFilter(this);
        disconnect(m_editor, nullptr, this, nullptr);
    }
    m_editor = editor;
    if (m_editor) {
        m_editor->installEventFilter(this);
        // Connected by name because QQuickItem itself declares none of these signals. A misspelled
        // name, or a target that is not a slot, shows up only at run time.
        connect(m_editor, SIGNAL(textChanged()), this, SLOT(editorTextChanged()));
        connect(m_editor, SIGNAL(inputMethodComposingChanged()), this,
                SLOT(editorComposingChanged()));
        connect(m_editor, SIGNAL(contentSizeChanged()), this, SLOT(recomputeHeight()));
        connect(m_editor, &QQuickItem::windowChanged, this,
                &AskGrowingFieldController::watchWindow);
        // windowChanged() tells only of later moves, so the window the editor is already in is
        // watched now.
        watchWindow(m_editor->window());
    }
    Q_EMIT editorChanged();
    update();
}

void AskGrowingFieldController::setText(const QString &text)
{
    // Also ends the round trip of typed text: editorTextChanged() has stored it by the time a
    // binding writes it back.
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    update();
}

void AskGrowingFieldController::setMinHeight(double height)
{
    if (m_minHeight == height)
        return;
    m_minHeight = height;
    Q_EMIT boundsChanged();
    update();
}

void AskGrowingFieldController::setMaxHeight(double height)
{
    if (m_maxHeight == height)
        return;
    m_maxHeight = height;
    Q_EMIT boundsChanged();
    update();
}

void AskGrowingFieldController::setEditable(bool editable)
{
    if (m_editable == editable)
        return;
    m_editable = editable;
    Q_EMIT editableChanged();
    update();
}

void AskGrowingFieldController::setPreferFocus(bool prefer)
{
    if (m_preferFocus == prefer)
        return;
    m_preferFocus = prefer;
    Q_EMIT preferFocusChanged();
    update();
}

void AskGrowingFieldController::setFocusGeneration(int generation)
{
    if (m_focusGeneration == generation)
        return;
    m_focusGeneration = generation;
    Q_EMIT focusGenerationChanged();
    update();
}

void AskGrowingFieldController::setCaretEndGeneration(int generation)
{
    if (m_caretEndGeneration == generation)
        return;
    m_caretEndGeneration = generation;
    Q_EMIT caretEndGenerationChanged();
    update();
}

bool AskGrowingFieldController::placeholderVisible() const
{
    return m_placeholderVisible;
}

void AskGrowingFieldController::setPlaceholderVisible(bool visible)
{
    if (m_placeholderVisible == visible)
        return;
    m_placeholderVisible = visible;
    Q_EMIT placeholderVisibleChanged();
}

QString AskGrowingFieldController::editorText() const
{
    return m_editor ? m_editor->property("text").toString() : QString();
}

void AskGrowingFieldController::classBegin()
{
    // Until componentComplete(), update() returns at once, so properties set one by one while QML
    // builds the item cause no focus move or height report from half-set values.
    m_complete = false;
}

void AskGrowingFieldController::componentComplete()
{
    m_complete = true;
    update();
}

void AskGrowingFieldController::update()
{
    if (!m_editor || !m_complete)
        return;
    syncEditorText();
    // Any change of the generation counts, not its value: with 2 seen last and 3 now, the caret
    // moves once and 3 is remembered. It has to follow syncEditorText(), which puts back the old
    // selection and would undo the move.
    if (std::exchange(m_lastCaretEndGeneration, m_caretEndGeneration) != m_caretEndGeneration)
        m_editor->setProperty("cursorPosition", int(m_text.size()));
    // Disabled rather than made read-only: the editor asks the desktop's clipboard whether it can
    // paste each time it becomes editable (under X11 a round trip to the clipboard's owner, and
    // the first time every image format plugin loaded), and the follow-up field becomes
    // editable in the very step that ends an answer.
    m_editor->setEnabled(m_editable);
    // A generation raised before the editor was ready is still noticed here, because it is
    // recorded only in an update() that got past the first check.
    const bool generationChanged = m_lastFocusGeneration != m_focusGeneration;
    if (generationChanged)
        m_lastFocusGeneration = m_focusGeneration;
    applyPreferFocus(generationChanged);
    recomputeHeight();
}

void AskGrowingFieldController::syncEditorText()
{
    // Equal text is not written again, so an update for another property leaves caret and
    // selection untouched.
    if (editorText() == m_text)
        return;
    // Read before the text is replaced, since replacing it loses the selection.
    const int start = m_editor->property("selectionStart").toInt();
    const int end = m_editor->property("selectionEnd").toInt();
    m_syncing = true;
    m_editor->setProperty("text", m_text);
    m_syncing = false;
    // The selection comes back when it still starts inside the new text, cut at its end.
    const int length = int(m_text.size());
    // With five characters of new text, a selection from 2 to 8 comes back as 2 to 5, and one
    // starting at 6 is not restored.
    if (start <= length)
        QMetaObject::invokeMethod(m_editor, "select", Q_ARG(int, start),
                                  Q_ARG(int, std::min(end, length)));
    editorComposingChanged();
}

void AskGrowingFieldController::editorTextChanged()
{
    editorComposingChanged();
    if (m_syncing)
        return;
    const QString text = editorText();
    if (text == m_text)
        return;
    m_text = text;
    // edited() goes out only for changes that began in the editor; setText() emits textChanged()
    // alone.
    Q_EMIT textChanged();
    Q_EMIT edited(text);
}

void AskGrowingFieldController::editorComposingChanged()
{
    const bool composing = m_editor && m_editor->property("inputMethodComposing").toBool();
    // Text still being composed is not part of the editor's text, so the field would look empty
    // and the placeholder would show beneath the composition.
    setPlaceholderVisible(editorText().isEmpty() && !composing);
}

void AskGrowingFieldController::recomputeHeight()
{
    // Not laid out yet (made ahead, before its row has a width): its text wraps at every
    // character, a height that would reach the island for a frame.
    if (!m_editor || m_editor->width() <= 0)
        return;
    bool ok = false;
    double used = m_editor->property("contentHeight").toDouble(&ok);
    if (!ok)
        used = unmeasuredHeight;
    const TextArea area = textArea(std::ceil(used), textAreaMinHeight(), textAreaMaxHeight());
    if (area != m_area) {
        m_area = area;
        Q_EMIT heightChanged();
    }
    // Compared with the height last reported, not the last one computed, so small changes add up
    // until they pass the tolerance.
    if (std::abs(area.height - m_lastReported) <= heightTolerance)
        return;
    m_lastReported = area.height;
    Q_EMIT capsuleHeightReported(
        std::min(std::max(m_minHeight, area.height + capsulePadding), m_maxHeight));
}

bool AskGrowingFieldController::anotherEditableHasFocus(QQuickWindow *window,
                                                        const QQuickItem *excluded)
{
    const QQuickItem *focused = window ? window->activeFocusItem() : nullptr;
    if (!focused || focused == excluded)
        return false;
    return isTextControl(focused);
}

void AskGrowingFieldController::applyPreferFocus(bool force)
{
    if (!m_preferFocus || !m_editable || !m_editor)
        return;
    Clock &clock = Clock::shared();
    // The attempt runs from the clock, after the current update has finished. A forced request
    // also queues its retries now, for 80 and 220 ms.
    clock.callLater(0ms, this, [this, force] { focusAttempt(force); });
    if (!force)
        return;
    for (const std::chrono::milliseconds delay : focusRetries)
        clock.callLater(delay, this, [this, force] { focusAttempt(force); });
}

void AskGrowingFieldController::focusAttempt(bool force)
{
    // a retry still pending when the field stops wanting the focus, or is disabled, gives up
    if (!m_preferFocus || !m_editable)
        return;
    // Looked up when the attempt runs, since editor and window may have changed since it was
    // queued.
    QQuickItem *editor = m_editor;
    QQuickWindow *window = editor ? editor->window() : nullptr;
    if (!window)
        return;
    // Makes the retries harmless once an earlier attempt has succeeded.
    if (window->activeFocusItem() == editor)
        return;
    if (!force && anotherEditableHasFocus(window, editor))
        return;
    // Active focus only chooses the item inside the window; keys reach it only when the window
    // itself is active.
    if (!window->isActive()) {
        if (auto *panel = dynamic_cast<PanelWindow *>(window)) {
            panel->makeKeyAndOrderFront();
        } else {
            window->raise();
            window->requestActivate();
        }
    }
    editor->forceActiveFocus(Qt::OtherFocusReason);
}

void AskGrowingFieldController::watchWindow(QQuickWindow *window)
{
    // Only one window is watched at a time. The handler also checks that the editor is still in
    // it, and asks unforced, so returning to the window does not take the focus from another text
    // control.
    disconnect(m_windowActive);
    if (!window)
        return;
    m_windowActive = connect(window, &QWindow::activeChanged, this, [this, window] {
        if (window->isActive() && m_editor && m_editor->window() == window)
            applyPreferFocus(false);
    });
}

void AskGrowingFieldController::insertPlainText(const QString &text)
{
    // Replaces the selection, or inserts at the caret when there is none: "XY" over positions 1 to
    // 3 of "hello" gives "hXYlo" with the caret at 3. The editor must be set, which eventFilter()
    // has checked.
    const int start = m_editor->property("selectionStart").toInt();
    const int end = m_editor->property("selectionEnd").toInt();
    if (start != end)
        QMetaObject::invokeMethod(m_editor, "remove", Q_ARG(int, start), Q_ARG(int, end));
    QMetaObject::invokeMethod(m_editor, "insert", Q_ARG(int, start), Q_ARG(QString, text));
    m_editor->setProperty("cursorPosition", start + int(text.size()));
}

bool AskGrowingFieldController::eventFilter(QObject *watched, QEvent *event)
{
    // Returning false lets the editor handle the key; each true below keeps it from the editor.
    if (watched != m_editor || event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // the Return that ends a composition belongs to the input method: no submit, no line
        if (m_editor->property("inputMethodComposing").toBool())
            return true;
        if (!m_editable)
            return true;
        if (key->modifiers() & Qt::ShiftModifier)
            insertPlainText(QStringLiteral("\n"));
        else
            Q_EMIT submitted();
        return true;
    }
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        // Tab moves on, as in every other field of the island; a question holds no tab stops.
        const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        // The chain can lead back to the editor when nothing else takes the focus; then the key is
        // swallowed and no tab character is typed.
        if (QQuickItem *next = m_editor->nextItemInFocusChain(forward); next && next != m_editor)
            next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    if (key->matches(QKeySequence::Paste)) {
        // never rich text, images or files: only the clipboard's plain characters
        const QString text = QGuiApplication::clipboard()->text();
        // With no plain text on the clipboard the selection stays as it is, and the key is still
        // swallowed so the editor's own paste does not run.
        if (m_editable && !text.isEmpty())
            insertPlainText(text);
        return true;
    }
    return false;
}
