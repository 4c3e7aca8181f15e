/*
 * Drives the proposals sheet in a real window. A test fills the fixture's draft and calls show(),
 * which builds a small QML scene around ProposalConfirmView and waits until its window is active.
 * The test then finds controls by objectName with items(), sends mouse and key events, and checks
 * the draft, the items or the counters that the scene's root keeps for confirm and cancel. init()
 * makes a new fixture for each test, and cleanup() takes everything down again, the fixture last
 * because the scene uses its draft and store.
 */
#include "Agent/Proposals/ProposalDraftStore.h"
#include "Agent/Records/TaskStore.h"

#include "../AgentTestSupport.h"
#include "Screenshot.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

void brimletImportQmlPlugins();

using AgentTest::local;

// The proposals sheet drawn for real over a draft: what it shows, and that its controls reach
// the draft and the island.
class TestProposalConfirmView : public QObject
{
    Q_OBJECT

    std::unique_ptr<AgentTest::Fixture> m_agent;
    // Declared before the window, so that even without cleanup() the window and its items would be
    // destroyed first.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Not owned through this pointer: show() makes the window its QObject parent, so it dies with
    // m_window and cleanup() has to clear it.
    QQuickItem *m_view = nullptr;

    void show()
    {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(u"qrc:/"_qs);
        QQmlComponent component(m_engine.get());
        // the island's dark glass behind the sheet, at the proposals screen's size
        component.setData(R"(
            import QtQuick
            import Brimlet.Agent.Views
            Rectangle {
                id: root
                required property ProposalDraftStore draft
                required property TaskStore tasks
                property alias statusText: sheet.statusText
                property alias errorText: sheet.errorText
                property int confirmed: 0
                property int cancelled: 0
                color: "#101012"
                ProposalConfirmView {
                    id: sheet
                    draft: root.draft
                    tasks: root.tasks
                    x: 20; y: 20
                    width: root.width - 40
                    height: root.height - 40
                    onConfirm: root.confirmed++
                    onCancel: root.cancelled++
                }
            })",
                          QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The root's draft and tasks are required properties, so they must be given at creation;
        // setting them afterwards would be too late. Both are pointers into the fixture, which
        // must outlive the view.
        QObject *created = component.createWithInitialProperties(
            {{u"draft"_qs, QVariant::fromValue(&m_agent->draft)},
             {u"tasks"_qs, QVariant::fromValue(m_agent->store.get())}});
        m_view = qobject_cast<QQuickItem *>(created);
        QVERIFY2(m_view, qPrintable(component.errorString()));
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(520, 330);
        // Two different parents: the parent item puts the view into the window's scene so that it
        // is drawn, the QObject parent makes the window delete it.
        m_view->setParentItem(m_window->contentItem());
        m_view->setParent(m_window.get());
        // The root Rectangle sets no size of its own, and the sheet's size is bound to it: 520 by
        // 330 leaves the sheet 480 by 290 inside its margins of 20.
        m_view->setSize(QSizeF(520, 330));
        m_window->show();
        m_window->requestActivate();
        // An item gets active focus, and with it the keys, only in an active window, so the tests
        // must not start before this.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Finds the visible items of that name, sorted from top to bottom and then from left to right,
    // so an index means a place on the sheet. With three chips on a card, projectChip 1 is the
    // first card's second chip and 3 is the second card's first. The list is empty if nothing
    // matches, so first() needs a match.
    QList<QQuickItem *> items(const QString &name) const
    {
        QList<QQuickItem *> found;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            // A hidden item hides its children, so the whole branch can be skipped. Items scrolled
            // or clipped out of sight still count as visible and are found.
            if (!item->isVisible())
                return;
            if (item->objectName() == name)
                found.append(item);
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(m_view);
        std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
            // An item's own x and y are relative to its parent, so positions on different cards
            // compare only in scene coordinates.
            const QPointF pa = a->mapToScene({}), pb = b->mapToScene({});
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        return found;
    }

    // The event goes to the window at the item's centre, not to the item itself, so the item must
    // lie inside the window and not be covered there.
    void click(QQuickItem *item)
    {
        QVERIFY(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
    }

private Q_SLOTS:
    void initTestCase() { brimletImportQmlPlugins(); }

    void init() { m_agent = std::make_unique<AgentTest::Fixture>(); }

    void cleanup()
    {
        // The window goes first and takes the view with it while the engine and the fixture's
        // draft and store, which its bindings use, are still alive.
        m_window.reset();
        m_engine.reset();
        m_view = nullptr;
        m_agent.reset();
    }

    void showsTheDraft()
    {
        TaskProposal milk
            = m_agent->proposal(u"Купить молоко"_qs, local(u"2026-03-03T10:00:00"_qs), true);
        milk.projectId = m_agent->project(u"Shopping"_qs);
        TaskProposal call
            = m_agent->proposal(u"Позвонить Анне"_qs, local(u"2026-03-06T00:00:00"_qs));
        call.dueAmbiguous = true;
        m_agent->draft.setProposals({milk, call, m_agent->proposal(u"Разобрать почту"_qs)});
        show();

        QCOMPARE(items(u"proposalCount"_qs).first()->property("text").toString(), u"3"_qs);
        QCOMPARE(items(u"titleField"_qs).size(), 3);
        QCOMPARE(items(u"projectChip"_qs).size(), 9); // Home, Work, Shopping on every card
        QVERIFY(items(u"confirmButton"_qs).first()->isEnabled());
        QVERIFY(saveScreenshot(m_window->grabWindow(), u"proposals-sheet.png"_qs));

        m_view->setProperty("statusText", u"Saving…"_qs);
        QVERIFY(saveScreenshot(m_window->grabWindow(), u"proposals-sheet-saving.png"_qs));

        m_agent->draft.setProposals({});
        // The draft is empty at once but the cards may take a few events to go, so the checks
        // below wait for the last field to vanish.
        QTRY_COMPARE(items(u"titleField"_qs).size(), 0);
        QCOMPARE(items(u"proposalCount"_qs).first()->property("text").toString(), u"0"_qs);
        QVERIFY(!items(u"confirmButton"_qs).first()->isEnabled());
        QVERIFY(items(u"cancelButton"_qs).first()->isEnabled());
        QVERIFY(saveScreenshot(m_window->grabWindow(), u"proposals-sheet-empty.png"_qs));
    }

    // Cards that go on below the sheet's edge fade out there; brought to the last card (by Tab
    // from the keyboard), the list shows it whole, unfaded.
    void cardsBelowTheEdgeFade()
    {
        // Four cards are more than the sheet can show at this size, which is what makes the fade
        // appear.
        QList<TaskProposal> drafted;
        for (const QString &title :
             {u"Buy milk"_qs, u"Call Anna"_qs, u"Send the report"_qs, u"Book the dentist"_qs})
            drafted.append(m_agent->proposal(title, local(u"2026-03-03T10:00:00"_qs), true));
        m_agent->draft.setProposals(drafted);
        show();
        QQuickItem *cards = items(u"proposalCards"_qs).first();
        QQuickItem *fade = nullptr;
        for (QQuickItem *child : cards->childItems()) {
            // The class name of a type written in QML carries a generated suffix, so only its
            // beginning can be compared.
            if (QString::fromLatin1(child->metaObject()->className())
                    .startsWith(u"ListMoreFade"_qs))
                fade = child;
        }
        QVERIFY(fade);
        QTRY_VERIFY(fade->isVisible());
        const QRectF edge = cards->mapRectToScene(QRectF(0, 0, cards->width(), cards->height()));
        QCOMPARE(fade->mapToScene(QPointF(0, fade->height())).y(), edge.bottom());
        QVERIFY(saveScreenshot(m_window->grabWindow(), u"proposals-more-below.png"_qs));

        QQuickItem *last = items(u"titleField"_qs).constLast();
        last->forceActiveFocus(Qt::TabFocusReason);
        // Tabs through the last card's remaining controls until Cancel has the focus. The limit of
        // six ends the loop if the focus never gets there, and the comparison below then fails.
        for (int k = 0; k < 6 && m_window->activeFocusItem() != items(u"cancelButton"_qs).first();
             ++k)
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QCOMPARE(m_window->activeFocusItem(), items(u"cancelButton"_qs).first());
        QTRY_VERIFY(!fade->isVisible());
        // The list itself stays where it is and only its content scrolls, so the edge measured
        // earlier still holds.
        QVERIFY(edge.contains(last->mapRectToScene(QRectF(0, 0, last->width(), last->height()))));
    }

    // A title longer than its field shows its start, not its end, until the user edits it, and
    // again once the keyboard has gone on from it (an edit at its end, then Tab): the field
    // looks as it did before.
    void longTitleShowsItsStart()
    {
        const QString title = u"Call the plumber about the milk delivery that never came last "
                              "Tuesday and ask for a refund"_qs;
        m_agent->draft.setProposals({m_agent->proposal(title)});
        show();
        QQuickItem *field = items(u"titleField"_qs).first();
        // If the title fitted its field, start and end would both show and the rest of the test
        // would prove nothing.
        QVERIFY(field->property("contentWidth").toReal() > field->width());
        QRectF first;
        // Asks for the cursor rectangle before the first character, in the field's coordinates.
        // Near 0 means the text is not scrolled; a field showing its end would give a negative x.
        QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, first),
                                  Q_ARG(int, 0));
        QVERIFY2(first.x() >= 0 && first.x() < 4, qPrintable(QString::number(first.x())));
        QVERIFY(saveScreenshot(m_window->grabWindow(), u"proposals-long-title.png"_qs));
        // what the window shows of the field
        const auto shown = [&] {
            const QRectF area
                = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
            return m_window->grabWindow().copy(area.toAlignedRect());
        };
        const QImage atStart = shown();

        field->forceActiveFocus(Qt::TabFocusReason);
        // Any text selected on focus would be replaced by the next key, so the selection is
        // dropped and the cursor put at the end for the "!" to be appended.
        QMetaObject::invokeMethod(field, "deselect");
        field->setProperty("cursorPosition", title.size());
        QTest::keyClick(m_window.get(), Qt::Key_Exclam);
        QCOMPARE(m_agent->draft.proposals().first().title, title + u'!');
        QTRY_VERIFY(shown() != atStart); // the end, while it is edited
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QTRY_VERIFY(!field->hasActiveFocus());
        // The added "!" lies beyond the part in view, so the picture must match the first one
        // pixel for pixel.
        QTRY_COMPARE(shown(), atStart);
        QVERIFY(saveScreenshot(m_window->grabWindow(), u"proposals-long-title-edited.png"_qs));
    }

    // A chip chosen from the keyboard keeps it: Tab then goes on to the next chip.
    void chosenChipKeepsTheKeyboard()
    {
        m_agent->draft.setProposals({m_agent->proposal(u"Купить молоко"_qs)});
        show();
        // Guarded, because choosing a project could make the chips anew: a deleted chip turns this
        // to null and the check below fails instead of reading a dead item.
        QPointer<QQuickItem> work = items(u"projectChip"_qs).at(1);
        work->forceActiveFocus(Qt::TabFocusReason);

        QTest::keyClick(m_window.get(), Qt::Key_Space);
        QCOMPARE(m_agent->draft.proposals().first().projectId, m_agent->project(u"Work"_qs));
        QTRY_VERIFY(work && work->property("chosen").toBool());
        QVERIFY(work->hasActiveFocus());
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QCOMPARE(m_window->activeFocusItem(), items(u"projectChip"_qs).at(2));
    }

    void controlsReachTheDraftAndTheIsland()
    {
        const TaskProposal first = m_agent->proposal(u"Купить молоко"_qs);
        const TaskProposal second = m_agent->proposal(u"Позвонить Анне"_qs);
        m_agent->draft.setProposals({first, second});
        show();

        // typing in the first title
        QQuickItem *title = items(u"titleField"_qs).first();
        click(title);
        QTRY_VERIFY(title->hasActiveFocus());
        // The click leaves the cursor wherever the middle of the field falls in the text, so End
        // is needed before typing.
        QTest::keyClick(m_window.get(), Qt::Key_End);
        // Sent as text with an unknown key, as the Cyrillic letter has no Qt::Key of its own.
        for (const QChar c : u" 2 л"_qs)
            QTest::sendKeyEvent(QTest::Click, m_window.get(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        QTRY_COMPARE(m_agent->draft.proposals().first().title, u"Купить молоко 2 л"_qs);

        // the first card's "Work" chip, then its reminder (an undated proposal gets a time)
        click(items(u"projectChip"_qs).at(1));
        QCOMPARE(m_agent->draft.proposals().first().projectId, m_agent->project(u"Work"_qs));
        click(items(u"remindButton"_qs).first());
        QVERIFY(m_agent->draft.proposals().first().remind);
        QCOMPARE(m_agent->draft.proposals().first().dueAt, m_agent->clock.now().addSecs(3600));
        // Compares the whole proposal, so a change that strayed from the first card to the second
        // would show.
        QCOMPARE(m_agent->draft.proposals().last(), second);

        // removing the second card, then "Cancel" and "Confirm all" go to the island
        click(items(u"removeButton"_qs).last());
        QCOMPARE(m_agent->draft.proposals().size(), 1);
        QCOMPARE(m_agent->draft.proposals().first().id, first.id);
        click(items(u"cancelButton"_qs).first());
        click(items(u"confirmButton"_qs).first());
        QCOMPARE(m_view->property("cancelled").toInt(), 1);
        QCOMPARE(m_view->property("confirmed").toInt(), 1);
        QCOMPARE(m_agent->draft.proposals().size(), 1); // the sheet itself saves and drops nothing
    }
};

// Needs the full GUI application, unlike a model test, because a real window is shown and grabbed.
QTEST_MAIN(TestProposalConfirmView)
#include "tst_proposalconfirmview.moc"
