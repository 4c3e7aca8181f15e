#include "IslandScreenSlots.h"

#include "Chrome/FadeCover.h"

#include <algorithm>

IslandScreenSlot::IslandScreenSlot(IslandState screen, QObject *parent)
    : QObject(parent)
    , m_screen(screen)
{
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setEasingCurve(IslandTransitions::springCurve());
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setProgress(value.toDouble()); });
    connect(&m_animation, &QAbstractAnimation::finished, this, [this] {
        if (m_phase == ScreenPhase::Removal)
            Q_EMIT left();
    });
    connect(&m_animation, &QAbstractAnimation::stateChanged, this, [this] {
        if (!m_restarting)
            tellRoom();
    });
}

void IslandScreenSlot::tellRoom()
{
    const QSizeF now = room();
    if (now != m_toldRoom) {
        m_toldRoom = now;
        Q_EMIT roomChanged();
    }
}

void IslandScreenSlot::setLiveRoom(const QSizeF &room)
{
    m_liveRoom = room;
    tellRoom();
}

void IslandScreenSlot::setTargetRoom(const QSizeF &room)
{
    // in place, content that came in keeps the room it came into until the island heads for
    // another: then it follows the island as it goes
    if (room != m_targetRoom && !isMoving())
        m_keepsTarget = false;
    m_targetRoom = room;
    tellRoom();
}

void IslandScreenSlot::setNothingBeneath(bool nothing)
{
    if (m_nothingBeneath == nothing)
        return;
    m_nothingBeneath = nothing;
    Q_EMIT nothingBeneathChanged();
}

QSizeF IslandScreenSlot::room() const
{
    // content on its way out keeps its room to the end, when it goes
    if (m_phase == ScreenPhase::Removal)
        return m_leavingRoom;
    // Content that came in keeps the room it headed for once in place too: the island's spring
    // comes to rest a hair short of it, and laying the content out again for that hair would
    // move what it shows (a row scrolled into sight would slip out of it by as much). An island
    // with no size to head for yet (the view has not told it) gives its live room.
    if ((isMoving() || m_keepsTarget) && !m_targetRoom.isEmpty())
        return m_targetRoom;
    return m_liveRoom;
}

void IslandScreenSlot::setFillsHeight(bool fills)
{
    if (m_fillsHeight == fills)
        return;
    m_fillsHeight = fills;
    Q_EMIT fillsHeightChanged();
}

void IslandScreenSlot::setContentHeight(double height)
{
    if (m_contentHeight == height)
        return;
    m_contentHeight = height;
    Q_EMIT contentHeightChanged();
}

void IslandScreenSlot::holdBack()
{
    m_animation.stop();
    m_phase = ScreenPhase::Insertion;
    setProgress(0);
    if (m_prepared)
        return;
    m_prepared = true;
    Q_EMIT preparedChanged();
    Q_EMIT currentChanged();
}

void IslandScreenSlot::show(Transition transition)
{
    if (!m_prepared)
        return;
    m_prepared = false;
    Q_EMIT preparedChanged();
    Q_EMIT currentChanged();
    if (IslandTransitions::isAnimated(transition))
        enter(transition);
    else
        setProgress(1);
}

void IslandScreenSlot::showAs(IslandState screen)
{
    m_animation.stop();
    setProgress(1);
    rename(screen);
}

void IslandScreenSlot::rename(IslandState screen)
{
    if (m_screen == screen)
        return;
    m_screen = screen;
    Q_EMIT screenChanged();
}

void IslandScreenSlot::enter(Transition transition)
{
    m_keepsTarget = true;
    m_restarting = true;
    m_animation.stop();
    setProgress(0);
    animateTo(1, transition);
    m_restarting = false;
    tellRoom();
}

void IslandScreenSlot::leave(Transition transition)
{
    if (m_phase == ScreenPhase::Removal)
        return; // already on its way out, with the animation that started it
    m_leavingRoom = room();
    m_restarting = true;
    m_animation.stop();
    m_phase = ScreenPhase::Removal;
    Q_EMIT currentChanged();
    Q_EMIT poseChanged();
    animateTo(0, transition);
    m_restarting = false;
    tellRoom();
}

void IslandScreenSlot::animateTo(double target, Transition transition)
{
    const int duration = IslandTransitions::durationMs(transition);
    if (duration <= 0) {
        setProgress(target);
        if (m_phase == ScreenPhase::Removal)
            Q_EMIT left();
        return;
    }
    m_animation.setStartValue(m_progress);
    m_animation.setEndValue(target);
    m_animation.setDuration(duration);
    m_animation.start();
}

void IslandScreenSlot::setProgress(double progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT poseChanged();
}

IslandScreenSlots::IslandScreenSlots(QObject *parent)
    : QAbstractListModel(parent)
{
}

IslandScreenSlots::~IslandScreenSlots() = default;

bool IslandScreenSlots::shareContent(IslandState a, IslandState b)
{
    const auto askHome = [](IslandState screen) {
        return screen == IslandState::Listening || screen == IslandState::Thinking;
    };
    return a == b || (askHome(a) && askHome(b));
}

void IslandScreenSlots::present(IslandState screen, Transition transition)
{
    IslandScreenSlot *shown = current();
    if ((shown ? shown->screen() : IslandState::Idle) == screen)
        return;
    if (shown && screen != IslandState::Idle && !IslandTransitions::isAnimated(transition)
        && shareContent(shown->screen(), screen)) {
        dropPrepared();
        clear(shown); // the current slot is the last once nothing is prepared
        shown->showAs(screen);
        Q_EMIT currentChanged();
        Q_EMIT contentHeightChanged();
        return;
    }

    // content made ahead for a screen that shares it serves as well (the ask home made while an
    // answer is shown, for the thinking screen, shows a new question's listening one just as well)
    IslandScreenSlot *ready
        = m_prepared && screen != IslandState::Idle && shareContent(m_prepared->screen(), screen)
        ? m_prepared
        : nullptr;
    if (!ready)
        dropPrepared();
    m_prepared = nullptr;
    if (!IslandTransitions::isAnimated(transition)) {
        clear(ready);
    } else {
        // Everything drawn now leaves together; content already leaving keeps its own way out.
        for (const auto &slot : m_slots) {
            if (slot.get() != ready)
                slot->leave(transition);
        }
    }
    if (ready) {
        ready->rename(screen);
        ready->show(transition); // already last in the list
    } else if (screen != IslandState::Idle)
        append(screen, transition, false);
    Q_EMIT currentChanged();
    Q_EMIT contentHeightChanged();
}

void IslandScreenSlots::prepare(IslandState screen)
{
    if (m_prepared && m_prepared->screen() == screen)
        return;
    dropPrepared();
    if (screen != IslandState::Idle)
        m_prepared = append(screen, IslandTransitions::None, true);
}

void IslandScreenSlots::setLiveRoom(const QSizeF &room)
{
    passRoom(m_liveRoom, room, &IslandScreenSlot::setLiveRoom);
}

void IslandScreenSlots::setTargetRoom(const QSizeF &room)
{
    passRoom(m_targetRoom, room, &IslandScreenSlot::setTargetRoom);
}

void IslandScreenSlots::passRoom(QSizeF &kept, const QSizeF &room,
                                 void (IslandScreenSlot::*pass)(const QSizeF &))
{
    if (kept == room)
        return;
    kept = room;
    for (const auto &slot : m_slots)
        (slot.get()->*pass)(room);
    Q_EMIT roomsChanged();
}

IslandScreenSlot *IslandScreenSlots::current() const
{
    const size_t drawn = m_slots.size() - (m_prepared ? 1 : 0);
    if (drawn == 0 || !m_slots[drawn - 1]->isCurrent())
        return nullptr;
    return m_slots[drawn - 1].get();
}

double IslandScreenSlots::contentHeight() const
{
    const IslandScreenSlot *slot = current();
    return slot ? slot->contentHeight() : 0;
}

QList<IslandScreenSlot *> IslandScreenSlots::screenSlots() const
{
    QList<IslandScreenSlot *> list;
    for (const auto &slot : m_slots)
        list.append(slot.get());
    return list;
}

int IslandScreenSlots::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_slots.size());
}

QVariant IslandScreenSlots::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_slots.size()) || role != SlotRole)
        return {};
    return QVariant::fromValue(m_slots[size_t(index.row())].get());
}

QHash<int, QByteArray> IslandScreenSlots::roleNames() const
{
    return {{SlotRole, QByteArrayLiteral("slot")}};
}

IslandScreenSlot *IslandScreenSlots::append(IslandState screen, Transition transition,
                                            bool heldBack)
{
    auto slot = std::make_unique<IslandScreenSlot>(screen, this);
    IslandScreenSlot *raw = slot.get();
    // laid out in the island's room from its first binding on
    raw->setLiveRoom(m_liveRoom);
    raw->setTargetRoom(m_targetRoom);
    if (heldBack)
        raw->holdBack(); // the view sees it held back from its first binding on
    else if (IslandTransitions::isAnimated(transition))
        raw->enter(transition); // drawn from the start of its way in
    const int row = int(m_slots.size());
    beginInsertRows({}, row, row);
    connect(raw, &IslandScreenSlot::left, this, [this, raw] { removeSlot(raw); });
    connect(raw, &IslandScreenSlot::poseChanged, this, &IslandScreenSlots::updateBeneath);
    connect(raw, &IslandScreenSlot::contentHeightChanged, this, [this, raw] {
        if (raw == current())
            Q_EMIT contentHeightChanged();
    });
    m_slots.push_back(std::move(slot));
    endInsertRows();
    updateBeneath();
    return raw;
}

void IslandScreenSlots::removeSlot(IslandScreenSlot *slot)
{
    const auto it = std::find_if(m_slots.begin(), m_slots.end(),
                                 [slot](const auto &held) { return held.get() == slot; });
    if (it == m_slots.end())
        return;
    if (slot == m_prepared)
        m_prepared = nullptr;
    const int row = int(it - m_slots.begin());
    beginRemoveRows({}, row, row);
    IslandScreenSlot *gone = it->release();
    m_slots.erase(it);
    endRemoveRows();
    // The view lets go of its delegate later; the slot goes with it, not under it. It may also
    // be inside its own animation's signal right now.
    gone->disconnect(this);
    gone->animation().stop();
    gone->deleteLater();
    updateBeneath();
}

void IslandScreenSlots::updateBeneath()
{
    bool nothingSeen = true;
    for (const auto &slot : m_slots) {
        slot->setNothingBeneath(nothingSeen);
        if (slot->opacity() >= FadeCover::unseen)
            nothingSeen = false;
    }
}

void IslandScreenSlots::clear(const IslandScreenSlot *kept)
{
    // the slot kept, if any, is the last
    while (m_slots.size() > (kept ? 1u : 0u))
        removeSlot(m_slots.front().get());
}

void IslandScreenSlots::dropPrepared()
{
    if (m_prepared)
        removeSlot(m_prepared);
}
