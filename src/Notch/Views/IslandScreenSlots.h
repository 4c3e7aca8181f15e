#pragma once

#include "Chrome/IslandTransitions.h"
#include "Notch/Controller/IslandState.h"

#include <QAbstractListModel>
#include <QSizeF>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

// One screen's content in the island: made ahead and not yet shown, coming in, in place, or on its
// way out.
class IslandScreenSlot : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Slots are made by IslandScreenSlots.")

    // the screen shown; content two screens share (the ask home, listening and thinking) takes
    // the other's name on a quiet switch between them
    Q_PROPERTY(IslandStateType::IslandState screen READ screen NOTIFY screenChanged)
    // the screen the island presents (false while the content leaves)
    Q_PROPERTY(bool current READ isCurrent NOTIFY currentChanged)
    // made ahead of its showing: the view makes its content in steps between frames and draws
    // none of it until the screen is presented (false from then on)
    Q_PROPERTY(bool prepared READ isPrepared NOTIFY preparedChanged)
    Q_PROPERTY(double opacity READ opacity NOTIFY poseChanged)
    Q_PROPERTY(double yOffset READ yOffset NOTIFY poseChanged)
    Q_PROPERTY(double yScale READ yScale NOTIFY poseChanged)
    // whether the content fills the island's height (and scrolls itself) or keeps its own;
    // content on its way out keeps the rule it had
    Q_PROPERTY(bool fillsHeight READ fillsHeight NOTIFY fillsHeightChanged)
    // the content's own height as laid out, reported by the view
    Q_PROPERTY(
        double contentHeight READ contentHeight WRITE setContentHeight NOTIFY contentHeightChanged)
    // The room the view gives the content. The island's room as it is now and once its resize
    // is over are told by the view (IslandScreenSlots::liveRoom, targetRoom). Content that comes
    // in is laid out once in the room it heads for, and keeps it in place until the island heads
    // for another; content that leaves keeps the room it had. Laid out again at each step of the
    // island's resize, it would reflow its text at every frame of the move.
    Q_PROPERTY(QSizeF room READ room NOTIFY roomChanged)
    // whether no content drawn beneath this one can be seen (none, or all of it faded out): only
    // the island lies beneath it
    Q_PROPERTY(bool nothingBeneath READ nothingBeneath NOTIFY nothingBeneathChanged)

public:
    using Transition = IslandTransitions::Transition;
    using ScreenPhase = IslandTransitions::ScreenPhase;

    IslandScreenSlot(IslandState screen, QObject *parent);

    IslandState screen() const { return m_screen; }
    bool isCurrent() const { return m_phase == ScreenPhase::Insertion && !m_prepared; }
    bool isPrepared() const { return m_prepared; }
    double progress() const { return m_progress; }
    IslandTransitions::ScreenPose pose() const
    {
        return IslandTransitions::screenPose(m_phase, m_progress);
    }
    double opacity() const { return pose().opacity; }
    double yOffset() const { return pose().yOffset; }
    double yScale() const { return pose().yScale; }
    bool fillsHeight() const { return m_fillsHeight; }
    void setFillsHeight(bool fills);
    double contentHeight() const { return m_contentHeight; }
    void setContentHeight(double height);

    // Holds the content back, at the far end of its way in, until show().
    void holdBack();
    // Shows content held back: in place at once, or on its way in carried by `transition`.
    void show(Transition transition);
    // The same content, in place at once, now as `screen`'s.
    void showAs(IslandState screen);
    // The same content, where it is, now as `screen`'s.
    void rename(IslandState screen);
    // Starts the content's way in from the far end, carried by `transition`.
    void enter(Transition transition);
    // Starts its way out from wherever it is; `left` follows once it is gone.
    void leave(Transition transition);
    // a move paused (by a test that steps through it) is still under way
    bool isMoving() const { return m_animation.state() != QAbstractAnimation::Stopped; }
    // the island's room now and once its resize is over (IslandScreenSlots passes them on)
    void setLiveRoom(const QSizeF &room);
    void setTargetRoom(const QSizeF &room);
    QSizeF room() const;
    bool nothingBeneath() const { return m_nothingBeneath; }
    void setNothingBeneath(bool nothing);
    // The running move, for tests that step through it.
    QVariantAnimation &animation() { return m_animation; }

Q_SIGNALS:
    void screenChanged();
    void currentChanged();
    void preparedChanged();
    void poseChanged();
    void fillsHeightChanged();
    void contentHeightChanged();
    void roomChanged();
    void nothingBeneathChanged();
    void left();

private:
    void animateTo(double target, Transition transition);
    void setProgress(double progress);
    // Tells the view the content's room if it changed since it was last told: a move restarted
    // (on its way in, then out) tells it once, not at its stop and again at its start.
    void tellRoom();

    IslandState m_screen;
    ScreenPhase m_phase = ScreenPhase::Insertion;
    double m_progress = 1;
    bool m_prepared = false;
    bool m_fillsHeight = false;
    double m_contentHeight = 0;
    QSizeF m_liveRoom;
    QSizeF m_targetRoom;
    // the room the content had when it began to leave
    QSizeF m_leavingRoom;
    // content that came in lays itself out in the room it headed for
    bool m_keepsTarget = false;
    // the room the view was last told
    QSizeF m_toldRoom;
    bool m_restarting = false;
    bool m_nothingBeneath = true;
    QVariantAnimation m_animation;
};

// The screens' content the island's root view draws. A change of the presented screen carried by
// an animation (the view-model's animated screen switch) lets the old content leave and the new
// one come in together, each with its half of the screen transition, timed by that animation; a
// change without one (opening, closing, a quiet switch, reduced motion) replaces the content at
// once. The list holds the slots in drawing order, the current one last, or last but the one made
// ahead: a screen about to be presented (the answer while the island thinks) can be prepared, its
// slot listed (so the view makes its content in steps between frames) but not drawn; presenting
// that screen then shows the content already made. A quiet change between two screens that show
// the same content (asking a question turns the listening ask home into the thinking one) keeps
// that content, rather than making it again in the step that asks.
class IslandScreenSlots : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The root view's model keeps the island's screen slots.")

    Q_PROPERTY(IslandScreenSlot *current READ current NOTIFY currentChanged)
    // the current slot's content height (0 when nothing is presented)
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY contentHeightChanged)
    // the island's room for a screen's content as it is now, and once its resize is over, told
    // by the view; every slot, a new one too, lays its content out in one of them
    // (IslandScreenSlot::room)
    Q_PROPERTY(QSizeF liveRoom READ liveRoom WRITE setLiveRoom NOTIFY roomsChanged)
    Q_PROPERTY(QSizeF targetRoom READ targetRoom WRITE setTargetRoom NOTIFY roomsChanged)

public:
    using Transition = IslandTransitions::Transition;
    enum Role { SlotRole = Qt::UserRole + 1 };

    // Whether the two screens show the same content (the view makes one component for both).
    static bool shareContent(IslandState a, IslandState b);

    explicit IslandScreenSlots(QObject *parent = nullptr);
    ~IslandScreenSlots() override;

    // Presents `screen` (Idle: nothing) after a change carried by `transition`; content prepared
    // for it (or for a screen that shares its content) is shown, content prepared for another
    // screen is dropped.
    void present(IslandState screen, Transition transition);
    // Makes `screen`'s content ahead of its showing (Idle: none), dropping content prepared for
    // another screen.
    void prepare(IslandState screen);
    IslandScreenSlot *prepared() const { return m_prepared; }

    IslandScreenSlot *current() const;
    double contentHeight() const;
    QSizeF liveRoom() const { return m_liveRoom; }
    void setLiveRoom(const QSizeF &room);
    QSizeF targetRoom() const { return m_targetRoom; }
    void setTargetRoom(const QSizeF &room);
    QList<IslandScreenSlot *> screenSlots() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void currentChanged();
    void contentHeightChanged();
    void roomsChanged();

private:
    IslandScreenSlot *append(IslandState screen, Transition transition, bool heldBack);
    // keeps `room` in `kept` and hands it to every slot through `pass`
    void passRoom(QSizeF &kept, const QSizeF &room, void (IslandScreenSlot::*pass)(const QSizeF &));
    void removeSlot(IslandScreenSlot *slot);
    // tells each slot whether any content beneath it can be seen
    void updateBeneath();
    // removes every slot but `kept`
    void clear(const IslandScreenSlot *kept = nullptr);
    void dropPrepared();

    std::vector<std::unique_ptr<IslandScreenSlot>> m_slots;
    // the slot made ahead, always the last in the list
    IslandScreenSlot *m_prepared = nullptr;
    QSizeF m_liveRoom;
    QSizeF m_targetRoom;
};
