#pragma once

#include <QObject>

// Whether the program currently behaves as a background accessory (only the island panel and the
// tray icon, no taskbar entry) or as a regular application whose settings and onboarding windows
// come to the front like ordinary windows. On Linux the window flags carry the difference; the
// policy is kept here as a value so the switching rules can be followed and tested.
class AppActivation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Policy policy READ policy WRITE setPolicy NOTIFY policyChanged)

public:
    enum class Policy { Accessory, Regular };
    Q_ENUM(Policy)

    explicit AppActivation(QObject *parent = nullptr);

    static AppActivation &shared();
    static void setShared(AppActivation *activation); // tests; nullptr restores the standard one

    Policy policy() const { return m_policy; }
    void setPolicy(Policy policy);

    // Brings the program forward, "ignoring other applications": windows that are shown next
    // ask for activation. Counted so tests can see that it happened.
    void activate();
    int activationCount() const { return m_activationCount; }

Q_SIGNALS:
    void policyChanged(AppActivation::Policy policy);
    void activated();

private:
    Policy m_policy = Policy::Accessory;
    int m_activationCount = 0;
};
