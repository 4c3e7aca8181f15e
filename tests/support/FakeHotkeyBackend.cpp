/*
 * Answers grabs from the test's own lists and turns a simulated key press into the pressed()
 * signal for the id that holds the keys.
 */
#include "FakeHotkeyBackend.h"

QString FakeHotkeyBackend::unavailableReason() const
{
    return available ? QString() : QStringLiteral("no X11 in this test");
}

HotkeyBackend::GrabResult FakeHotkeyBackend::grab(int id, const KeyCombination &keys)
{
    if (!available)
        return {false, unavailableReason()};
    if (taken.contains(keys))
        return {false, keys.displayText() + QStringLiteral(" is already used")};
    grabs.insert(id, keys);
    return {true, {}};
}

bool FakeHotkeyBackend::press(const KeyCombination &keys)
{
    // 0 stands for "not grabbed" here, so ids must be non-zero for press() to find them.
    const int id = grabs.key(keys, 0);
    if (!id)
        return false;
    Q_EMIT pressed(id);
    return true;
}
