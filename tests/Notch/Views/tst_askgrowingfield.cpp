/*
 * Tests a growing question field in a real, active QQuickWindow, together with the controller that
 * works out its height, inset, scrolling and placeholder. FieldWindow plays the owner: text the
 * field reports as edited is assigned back to it, submits are counted and the last reported
 * capsule height is kept. Tests send keys, input method events or property changes and then
 * compare the editor's state with the field's and the controller's. The two sizing tests call the
 * controller directly and need no window. Tests about focus over time create a ScopedFakeClock
 * before the window and step it by hand, so the field's delayed focus attempts run at known
 * moments.
 */
#include "FakeClock.h"
#include "Notch/Views/AskGrowingFieldController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

// Called once from initTestCase, so it has run before the first test makes its QQmlEngine.
void brimletImportQmlPlugins();

using namespace std::chrono_literals;
using TextArea = AskGrowingFieldController::TextArea;
// Lets QTestLib store a TextArea in a QVariant, which the "expected" column and QFETCH need.
Q_DECLARE_METATYPE(TextArea)

namespace {

// A window with the field (400 wide) and a plain text input beside it, as another control of
// the same window that may hold the focus.
struct FieldWindow
{
    // Members are destroyed in reverse order: root goes first, while the window that shows it and
    // the engine that runs its QML still exist. Keep engine and window above root.
    QQmlEngine engine;
    QQuickWindow window;
    // Owned here because setParentItem only sets the visual parent and gives the window no
    // ownership.
    std::unique_ptr<QQuickItem> root;
    QQuickItem *field = nullptr;
    QQuickItem *editor = nullptr;
    QQuickItem *other = nullptr;
    AskGrowingFieldController *controller = nullptr;

    // The given properties go to the field, not to the root item, and are set after creation but
    // before the item joins the window. A test can thus start with text, preferFocus or disabled
    // already in place when the window is first shown.
    explicit FieldWindow(const QVariantMap &properties = {})
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // The QML stands in for a real owner. The height is bound to the controller, so the item
        // grows with its text. The submit handler copies the text but leaves it in the field.
        // `reported` starts at 0, so a value of 40 proves that a report was really made.
        component.setData(R"(
            import QtQuick
            import Brimlet.Notch.Views
            Item {
                property alias field: field
                property alias other: other
                property string submittedText
                property int submitCount: 0
                property real reported: 0
                AskGrowingField {
                    id: field
                    width: 400
                    height: controller.textAreaHeight
                    placeholder: "Ask anything…"
                    onEdited: (text) => field.text = text
                    onSubmitted: { parent.submitCount++; parent.submittedText = field.text }
                    onCapsuleHeightReported: (h) => parent.reported = h
                }
                TextInput { id: other; y: 200; width: 100; height: 20; activeFocusOnTab: true }
            })",
                          QUrl());
        root.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties({})));
        // Nothing below can work without the root item, so a QML error ends the run with its
        // message instead of a null access.
        if (!root)
            qFatal("%s", qPrintable(component.errorString()));
        field = root->property("field").value<QQuickItem *>();
        for (auto it = properties.begin(); it != properties.end(); ++it)
            field->setProperty(it.key().toUtf8().constData(), it.value());
        other = root->property("other").value<QQuickItem *>();
        editor = field->property("editor").value<QQuickItem *>();
        controller = field->property("controller").value<AskGrowingFieldController *>();
        window.resize(420, 260);
        root->setParentItem(window.contentItem());
        window.show();
        window.requestActivate();
        // Active focus and key delivery depend on an active window. A failure here is only a
        // warning, so the later focus checks are what fail.
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the field's window did not become active");
    }

    // Reads the editor's own text. Tests compare it with the field's `text` property to see that
    // both copies agree.
    QString text() const { return editor->property("text").toString(); }
    void setOwnerText(const QString &text) { field->setProperty("text", text); }
    double reported() const { return root->property("reported").toDouble(); }
    int submitCount() const { return root->property("submitCount").toInt(); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // The key goes to the window, which passes it to the item with active focus. A test must
        // therefore focus the editor first.
        QTest::keyClick(&window, key, modifiers);
    }
    // Sends one key click per character. toLatin1 gives 0 for anything outside Latin-1, so such
    // text has to come through an input method event instead.
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(&window, c.toLatin1());
    }
};

} // namespace

// QTestLib runs initTestCase first and then the private slots in order of declaration, pairing a
// `_data` slot with its test by name. Each window test builds its own window, so no field state
// passes from one to the next.
class TestAskGrowingField : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void textAreaFollowsItsText_data();
    void textAreaFollowsItsText();
    void textAreaBounds();
    void growsWithLinesAndReportsCapsule();
    void fieldWithoutWidthTellsNoHeight();
    void returnSubmitsShiftReturnBreaks();
    void returnWhileComposingDoesNotSubmit();
    void tabMovesTheFocus();
    void pastesPlainTextOnly();
    void ownerTextKeepsSelectionInside();
    void caretToTheEndOnRequest();
    void focusFollowsPreferenceAndGeneration();
    void retriesWinFocusBack();
    void disabledFieldNeverTakesFocus();
    void editorUntouchedWhileBindingsSettle();
    void takesFocusBackWhenWindowBecomesActive();
};

void TestAskGrowingField::initTestCase()
{
    brimletImportQmlPlugins();
}

void TestAskGrowingField::textAreaFollowsItsText_data()
{
    QTest::addColumn<double>("used");
    QTest::addColumn<TextArea>("expected");
    // text area bounds 28 ... 128 (a capsule of 40 ... 140)
    QTest::newRow("one short line is centred") << 16.0 << TextArea {28, 6, false};
    // The spare height is halved and rounded down: (28 - 17) / 2 = 5.5 gives 5.
    QTest::newRow("odd gap rounds the inset down") << 17.0 << TextArea {28, 5, false};
    // The inset is already 0 here, since (28 - 26.5) / 2 = 0.75 rounds down, while the height
    // stays at the minimum.
    QTest::newRow("just below the minimum") << 26.5 << TextArea {28, 0, false};
    // Above the minimum the height is the used height rounded up plus 2: 33 + 2 = 35.
    QTest::newRow("two lines") << 33.0 << TextArea {35, 0, false};
    QTest::newRow("at the maximum") << 126.0 << TextArea {128, 0, false};
    QTest::newRow("half a point over still fits") << 126.5 << TextArea {128, 0, false};
    // 127 + 2 = 129 exceeds 128, so the height stops at the maximum and scrolling starts. The row
    // before it, at 126.5, is the tolerance that must not scroll.
    QTest::newRow("over the maximum scrolls") << 127.0 << TextArea {128, 0, true};
}

void TestAskGrowingField::textAreaFollowsItsText()
{
    QFETCH(double, used);
    QFETCH(TextArea, expected);
    QCOMPARE(AskGrowingFieldController::textArea(used, 28, 128), expected);
}

void TestAskGrowingField::textAreaBounds()
{
    AskGrowingFieldController controller;
    controller.setMinHeight(30);
    controller.setMaxHeight(140);
    // The text area is the capsule less 12: 30 - 12 = 18, which is raised to 20.
    QCOMPARE(controller.textAreaMinHeight(), 20.0); // never below 20
    controller.setMinHeight(60);
    controller.setMaxHeight(50);
    // The minimum is 60 - 12 = 48. The maximum would be 50 - 12 = 38, below it, so it is raised to
    // 48 as well.
    QCOMPARE(controller.textAreaMinHeight(), 48.0);
    QCOMPARE(controller.textAreaMaxHeight(), 48.0); // never below the minimum
}

void TestAskGrowingField::growsWithLinesAndReportsCapsule()
{
    FieldWindow w;
    QVERIFY(w.controller->placeholderVisible());
    QCOMPARE(w.reported(), 40.0); // the first measurement is always reported
    QVERIFY(w.controller->topInset() > 0);

    w.editor->forceActiveFocus();
    w.type(QStringLiteral("first"));
    QVERIFY(!w.controller->placeholderVisible());
    const double lineHeight = w.editor->property("contentHeight").toDouble();
    w.key(Qt::Key_Return, Qt::ShiftModifier);
    w.type(QStringLiteral("second"));
    const double twoLines = w.editor->property("contentHeight").toDouble();
    // Line height depends on the font, so the test asks only for clearly more than one line and
    // derives the exact sizes below from the measured height.
    QVERIFY(twoLines > lineHeight * 1.5);
    QCOMPARE(w.controller->topInset(), 0.0);
    QCOMPARE(w.controller->textAreaHeight(), std::ceil(twoLines) + 2);
    // The capsule adds 12 to the text area. A measured 33.2, for example, gives 34 + 2 = 36 and a
    // capsule of 48.
    QCOMPARE(w.reported(), std::ceil(twoLines) + 2 + 12);

    // Ten more lines make twelve, enough to pass the maximum of 128.
    for (int k = 0; k < 10; ++k) {
        w.key(Qt::Key_Return, Qt::ShiftModifier);
        w.type(QStringLiteral("more"));
    }
    QCOMPARE(w.controller->textAreaHeight(), 128.0);
    QVERIFY(w.controller->scrollerVisible());
    QCOMPARE(w.reported(), 140.0);

    // Clearing comes from the owner, not from a key, and must shrink the field just as editing
    // grows it.
    w.setOwnerText(QString());
    QVERIFY(w.controller->placeholderVisible());
    QVERIFY(!w.controller->scrollerVisible());
    QCOMPARE(w.reported(), 40.0);
}

// A field made with its text before it is laid out (the answer screen made ahead) has no width
// yet: its text would wrap at every character, and the island would grow to that for a frame.
void TestAskGrowingField::fieldWithoutWidthTellsNoHeight()
{
    FieldWindow w({{QStringLiteral("text"), QStringLiteral("How far is Uppsala from Stockholm?")}});
    QCOMPARE(w.reported(), 40.0);
    // At width 0 the last reported height has to stand; the same 40 after the width returns shows
    // that no wrapped height was kept.
    w.field->setWidth(0);
    QCOMPARE(w.reported(), 40.0);
    w.field->setWidth(400);
    QCOMPARE(w.reported(), 40.0);
    QCOMPARE(w.controller->textAreaHeight(), 28.0);
}

void TestAskGrowingField::returnSubmitsShiftReturnBreaks()
{
    FieldWindow w;
    w.editor->forceActiveFocus();
    w.type(QStringLiteral("a"));
    w.key(Qt::Key_Return, Qt::ShiftModifier);
    w.type(QStringLiteral("b"));
    QCOMPARE(w.text(), QStringLiteral("a\nb"));
    QCOMPARE(w.field->property("text").toString(), QStringLiteral("a\nb")); // the owner follows

    w.key(Qt::Key_Return);
    // Key_Enter is the keypad key and submits like Return, hence two submits in all.
    w.key(Qt::Key_Enter);
    QCOMPARE(w.submitCount(), 2);
    QCOMPARE(w.text(), QStringLiteral("a\nb")); // the owner clears it, not the field
    QCOMPARE(w.root->property("submittedText").toString(), QStringLiteral("a\nb"));
}

// Tab moves to the next control and Shift+Tab back; neither types a tab into the question.
void TestAskGrowingField::tabMovesTheFocus()
{
    FieldWindow w;
    w.editor->forceActiveFocus();
    w.type(QStringLiteral("a"));
    w.key(Qt::Key_Tab);
    QCOMPARE(w.text(), QStringLiteral("a"));
    QVERIFY(w.other->hasActiveFocus());
    // Shift+Tab reaches Qt as Key_Backtab with the Shift modifier, so a plain Key_Tab with Shift
    // would not be the same input.
    w.key(Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(w.editor->hasActiveFocus());
    QCOMPARE(w.text(), QStringLiteral("a"));
}

void TestAskGrowingField::returnWhileComposingDoesNotSubmit()
{
    FieldWindow w;
    w.editor->forceActiveFocus();
    // An event with preedit text and no commit string starts a composition. The preedit is not yet
    // part of `text`, but it already has to hide the placeholder.
    QInputMethodEvent preedit(QStringLiteral("ni"), {});
    QCoreApplication::sendEvent(w.editor, &preedit);
    QVERIFY(w.editor->property("inputMethodComposing").toBool());
    QVERIFY(!w.controller->placeholderVisible());

    w.key(Qt::Key_Return);
    QCOMPARE(w.submitCount(), 0);

    // The empty preedit of this event ends the composition while its commit string enters the
    // text, so the next Return submits.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("你"));
    QCoreApplication::sendEvent(w.editor, &commit);
    w.key(Qt::Key_Return);
    QCOMPARE(w.submitCount(), 1);
    QCOMPARE(w.text(), QStringLiteral("你"));
}

void TestAskGrowingField::pastesPlainTextOnly()
{
    FieldWindow w;
    w.setOwnerText(QStringLiteral("say XX now"));
    w.editor->forceActiveFocus();
    // Selects "XX", characters 4 up to 6, so the paste has to replace a selection and not merely
    // insert.
    QMetaObject::invokeMethod(w.editor, "select", Q_ARG(int, 4), Q_ARG(int, 6));

    auto *styled = new QMimeData;
    styled->setHtml(QStringLiteral("<b>hello</b> <img src=\"http://x/y.png\">"));
    styled->setText(QStringLiteral("hello"));
    // The clipboard takes ownership of the mime data, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(styled);
    w.key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.text(), QStringLiteral("say hello now"));
    QCOMPARE(w.field->property("text").toString(), QStringLiteral("say hello now"));
    // The caret ends after the pasted word: 4 + 5 characters = 9.
    QCOMPARE(w.editor->property("cursorPosition").toInt(), 9);

    auto *image = new QMimeData;
    // With an image and no text on the clipboard, pasting must leave the text as it is.
    image->setImageData(QImage(4, 4, QImage::Format_RGB32));
    QGuiApplication::clipboard()->setMimeData(image);
    w.key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.text(), QStringLiteral("say hello now"));
}

void TestAskGrowingField::ownerTextKeepsSelectionInside()
{
    FieldWindow w;
    w.setOwnerText(QStringLiteral("hello world"));
    QMetaObject::invokeMethod(w.editor, "select", Q_ARG(int, 2), Q_ARG(int, 9));

    w.setOwnerText(QStringLiteral("hello")); // the end lies past the new text: cut to it
    QCOMPARE(w.editor->property("selectionStart").toInt(), 2);
    QCOMPARE(w.editor->property("selectionEnd").toInt(), 5);

    QMetaObject::invokeMethod(w.editor, "select", Q_ARG(int, 4), Q_ARG(int, 5));
    w.setOwnerText(QStringLiteral("hi")); // the start lies past it: not restored
    QVERIFY(w.editor->property("selectionEnd").toInt() <= 2);
    QCOMPARE(w.text(), QStringLiteral("hi"));
}

// The owner gives a text back to be continued: the caret goes after it, whatever the selection
// was, and only when the owner asks again.
void TestAskGrowingField::caretToTheEndOnRequest()
{
    FieldWindow w;
    w.editor->forceActiveFocus();
    w.setOwnerText(QStringLiteral("what is the time"));
    QMetaObject::invokeMethod(w.editor, "select", Q_ARG(int, 0), Q_ARG(int, 4));
    w.field->setProperty("caretEndGeneration", 1);
    // "what is the time" has 16 characters, so 16 is the end. The selection has to go too, or the
    // typing below would replace "what" instead of continuing the text.
    QCOMPARE(w.editor->property("cursorPosition").toInt(), 16);
    QCOMPARE(w.editor->property("selectedText").toString(), QString());
    w.type(QStringLiteral(" now"));
    QCOMPARE(w.field->property("text").toString(), QStringLiteral("what is the time now"));

    QMetaObject::invokeMethod(w.editor, "select", Q_ARG(int, 0), Q_ARG(int, 0));
    w.setOwnerText(QStringLiteral("what")); // no new request: the caret stays where it was
    QCOMPARE(w.editor->property("cursorPosition").toInt(), 0);
}

void TestAskGrowingField::focusFollowsPreferenceAndGeneration()
{
    // Declared before the window so that it is in place when the field is made and outlives it.
    // The other focus tests keep this order.
    ScopedFakeClock clock;
    FieldWindow w;
    w.other->forceActiveFocus();

    w.field->setProperty("preferFocus", true); // a preference alone leaves the other control be
    // 300 ms is longer than the 220 ms within which retriesWinFocusBack sees the last attempt, so
    // a late retry would show up here.
    clock.advance(300ms);
    QVERIFY(w.other->hasActiveFocus());

    w.field->setProperty("focusGeneration", 1); // a new generation takes the focus
    clock.runDue();
    QVERIFY(w.editor->hasActiveFocus());

    w.field->setProperty("preferFocus", false);
    w.other->forceActiveFocus();
    w.field->setProperty("focusGeneration", 2);
    clock.advance(300ms);
    QVERIFY(w.other->hasActiveFocus()); // without the preference nothing happens
}

void TestAskGrowingField::retriesWinFocusBack()
{
    ScopedFakeClock clock;
    FieldWindow w({{QStringLiteral("preferFocus"), true}});
    clock.runDue();
    QVERIFY(w.editor->hasActiveFocus());

    w.field->setProperty("focusGeneration", 5);
    clock.runDue();
    w.other->forceActiveFocus(); // something takes the focus while the screen settles
    // One retry has to come by 80 ms and another by 220 ms (80 + 140). The focus is moved away
    // before each step, so each check proves a new attempt.
    clock.advance(80ms);
    QVERIFY(w.editor->hasActiveFocus());
    w.other->forceActiveFocus();
    clock.advance(140ms);
    QVERIFY(w.editor->hasActiveFocus());
    w.other->forceActiveFocus();
    clock.advance(1s); // no attempt after the last retry
    QVERIFY(w.other->hasActiveFocus());
}

void TestAskGrowingField::disabledFieldNeverTakesFocus()
{
    ScopedFakeClock clock;
    FieldWindow w({{QStringLiteral("disabled"), true}, {QStringLiteral("preferFocus"), true}});
    w.field->setProperty("text", QStringLiteral("read only"));
    w.field->setProperty("focusGeneration", 3);
    clock.advance(1s);
    QVERIFY(!w.editor->hasActiveFocus());

    // A disabled item cannot hold active focus in Qt Quick, so even a direct request fails and the
    // keys sent below do not reach the editor.
    w.editor->forceActiveFocus(); // not even asked: neither typing nor Return changes anything
    QVERIFY(!w.editor->hasActiveFocus());
    w.type(QStringLiteral("x"));
    w.key(Qt::Key_Return);
    QCOMPARE(w.text(), QStringLiteral("read only"));
    QCOMPARE(w.submitCount(), 0);

    // enabled again while it prefers the focus, it takes it
    w.field->setProperty("disabled", false);
    // No new focusGeneration is set here; enabling the field is enough.
    clock.runDue();
    QVERIFY(w.editor->hasActiveFocus());
}

// A field whose `disabled` is true only until the bindings made with it have settled (as the ask
// row's is until its model has the view-model) leaves its editor alone meanwhile; a disabled field
// disables its editor and never makes it read-only, since an editor that becomes editable asks the
// desktop's clipboard what it holds.
void TestAskGrowingField::editorUntouchedWhileBindingsSettle()
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Brimlet.Notch.Views
        Item {
            property alias field: field
            QtObject { id: settles; property Item target: null; property bool pending: !target }
            AskGrowingField { id: field; width: 400; disabled: settles.pending }
            Binding { target: settles; property: "target"; value: field }
        })",
                      QUrl());
    // the editor is watched before the component's bindings are set
    std::unique_ptr<QObject> root(component.beginCreate(engine.rootContext()));
    QVERIFY2(root, qPrintable(component.errorString()));
    QQuickItem *editor = nullptr;
    for (QQuickItem *item : root->findChildren<QQuickItem *>()) {
        // QQuickTextEdit is a private Qt class, so it is found by class name. For the same reason
        // its read-only signal is connected below through the SIGNAL string form.
        if (item->inherits("QQuickTextEdit"))
            editor = item;
    }
    QVERIFY(editor);
    QSignalSpy readOnlyChanges(editor, SIGNAL(readOnlyChanged(bool)));
    QSignalSpy enabledChanges(editor, &QQuickItem::enabledChanged);
    component.completeCreate();
    auto *field = root->property("field").value<QQuickItem *>();
    QCOMPARE(field->property("disabled").toBool(), false);
    QVERIFY(editor->isEnabled());
    // The enabled state alone would not reveal a brief switch off and on again; a count of 0 does.
    QCOMPARE(enabledChanges.count(), 0);

    field->setProperty("disabled", true); // later changes reach the editor at once
    QVERIFY(!editor->isEnabled());
    field->setProperty("disabled", false);
    QVERIFY(editor->isEnabled());
    // One change for each of the two assignments above.
    QCOMPARE(enabledChanges.count(), 2);
    QCOMPARE(readOnlyChanges.count(), 0);
}

void TestAskGrowingField::takesFocusBackWhenWindowBecomesActive()
{
    ScopedFakeClock clock;
    FieldWindow w({{QStringLiteral("preferFocus"), true}});
    clock.runDue();
    QVERIFY(w.editor->hasActiveFocus());

    QQuickWindow elsewhere;
    elsewhere.resize(100, 100);
    elsewhere.show();
    elsewhere.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    // A window restores active focus to its focus item when it is activated again. Dropping that
    // focus first means the field itself has to take it back.
    w.editor->setFocus(false);

    w.window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    clock.runDue();
    QVERIFY(w.editor->hasActiveFocus());
}

// Supplies main with an application object and runs the slots. The moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestAskGrowingField)
#include "tst_askgrowingfield.moc"
