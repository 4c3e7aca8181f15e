#pragma once

#include "Platform/Input/GlobalHotkey.h"

#include <QHash>
#include <QList>

// A hot-key backend for tests: grabs succeed unless the keys are marked as taken, and press()
// plays a key-down for a grabbed id.
class FakeHotkeyBackend : public HotkeyBackend
{
    Q_OBJECT

public:
    bool available = true;
    QList<KeyCombination> taken;
    QHash<int, KeyCombination> grabs;

    bool isAvailable() const override { return available; }
    QString unavailableReason() const override;
    GrabResult grab(int id, const KeyCombination &keys) override;
    void ungrab(int id) override { grabs.remove(id); }

    // Presses the keys grabbed as `keys`; returns false when nothing holds them.
    bool press(const KeyCombination &keys);
};
