#pragma once

class NotchWindowController;

// The running application as the settings and onboarding windows reach it: the island's window
// controller and the first-run window. The application delegate implements it and registers
// itself at launch; the reference is cleared when the delegate goes away.
class ApplicationShell
{
public:
    virtual ~ApplicationShell();

    // Empty until start-up created the island, and when there is no screen for one.
    virtual NotchWindowController *controller() const = 0;
    virtual void presentOnboarding() = 0;

    // Closes the island when it is open and hands keyboard focus back to the program that had it.
    void collapseIsland();
    // One of the program's own windows took the keyboard: closes an open island, unless the island
    // opened a moment ago (within its grace for outside input). The desktop hands the keyboard
    // back to the window it came from once the tray menu that opened the island has closed; that
    // is not the user's choice, so the island takes the keyboard back instead.
    void windowBecameKey();

    static ApplicationShell *shared();

protected:
    static void setShared(ApplicationShell *shell);
};
