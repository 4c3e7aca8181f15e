#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

class QProcess;

// The desktop's "reduce motion" switch. GNOME keeps it as
// org.gnome.desktop.interface enable-animations, KDE as AnimationDurationFactor=0 in kdeglobals;
// any other desktop counts as animations on.
//
// reduceMotion() is called at every screen switch of the island, so it must be cheap: the value
// is cached and refreshed in the background (at most every few seconds), never by blocking on a
// child process inside a screen switch.
class MotionPreference
{
public:
    virtual ~MotionPreference() = default;

    virtual bool reduceMotion() = 0;

    static MotionPreference &shared();
    // Tests install their own preference; nullptr restores the desktop one.
    static void setShared(MotionPreference *preference);

    // Parsers of what the desktops store, kept apart for tests.
    // `gsettings get org.gnome.desktop.interface enable-animations` prints "true" or "false".
    static std::optional<bool> reduceMotionFromGsettings(const QString &output);
    // kdeglobals is an INI file; the factor sits in [KDE]. 0 means no animations at all.
    static std::optional<bool> reduceMotionFromKdeGlobals(const QString &contents);
};

// A fixed answer, for tests and for desktops whose setting cannot be read.
class FixedMotionPreference : public MotionPreference
{
public:
    explicit FixedMotionPreference(bool reduce = false)
        : m_reduce(reduce)
    {
    }
    bool reduceMotion() override { return m_reduce; }
    void setReduceMotion(bool reduce) { m_reduce = reduce; }

private:
    bool m_reduce;
};

// Reads the running desktop's setting. On GNOME the first read starts when the preference is
// made and the first reduceMotion() waits for it (at most half a second), so a program that
// makes the shared preference early in its start has the answer by the time it first asks.
class DesktopMotionPreference : public MotionPreference
{
public:
    DesktopMotionPreference();
    ~DesktopMotionPreference() override;
    bool reduceMotion() override;

private:
    void finishFirstRead();
    void refresh();
    void readKde();
    void startGsettingsRead();

    bool m_isKde = false;
    bool m_reduce = false;
    bool m_gsettingsRunning = false;
    std::unique_ptr<QProcess> m_firstRead;
    QDateTime m_lastRefresh;
};
