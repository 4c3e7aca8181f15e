#pragma once

#include "KdeGlobals.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class DesktopPortalSetting;
class SettingsFileWatch;
class QDBusConnection;
class QVariant;

// The desktop's "reduce motion" switch. GNOME keeps it as
// org.gnome.desktop.interface enable-animations (which the desktop portal publishes), KDE as
// AnimationDurationFactor=0 in kdeglobals; any other desktop counts as animations on.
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
    // The portal's org.gnome.desktop.interface enable-animations: a Boolean in variants.
    static std::optional<bool> reduceMotionFromPortal(const QVariant &value);
    // `gsettings get org.gnome.desktop.interface enable-animations` prints "true" or "false".
    static std::optional<bool> reduceMotionFromGsettings(const QString &output);
    // kdeglobals is an INI file; the factor sits in [KDE]. 0 means no animations at all.
    static std::optional<bool> reduceMotionFromKdeGlobals(const QString &contents);
    static std::optional<bool> reduceMotionFromKdeGlobals(const KdeGlobals::Groups &groups);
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

// Reads the running desktop's setting. On KDE from kdeglobals, read again as soon as KDE says (or
// the file shows) that it changed. Elsewhere from the desktop portal, which publishes GNOME's
// setting: asked when the preference is made and followed as it changes, so the first
// reduceMotion() (which waits for the answer, at most half a second) finds it without starting a
// process. Where no portal answers, `gsettings` reads it in the background, but only once
// startFallbackReads() was called (the program does so after the island's first frame, so its start
// runs no child process); until then animations count as on. It reads it again when the database
// gsettings keeps (dconf's) changes, never because the preference was asked for.
class DesktopMotionPreference : public MotionPreference
{
public:
    // Asks the portal on the session bus.
    DesktopMotionPreference();
    // `bus`: where the portal is asked (tests hand in a private bus).
    explicit DesktopMotionPreference(const QDBusConnection &bus);
    ~DesktopMotionPreference() override;
    bool reduceMotion() override;
    // Whether the desktop's changes reach it as they happen: the portal's, on KDE KDE's notices.
    bool followsChanges() const;
    // Lets the reads without a portal start; the first starts now when the portal did not answer.
    void startFallbackReads();

    // The one shared() gives unless a test replaced it.
    static DesktopMotionPreference &instance();
    // The database gsettings reads and writes (dconf's, in the configuration folder), whose
    // changes have the setting read again.
    static QString dconfUserFile();

private:
    void portalValueChanged();
    void portalUnavailable();
    // whether the portal's answer is coming or came and says what the setting is
    bool portalAnswers() const;
    void readKde();
    void startGsettingsRead();

    bool m_isKde = false;
    bool m_reduce = false;
    bool m_portalKnowsSetting = false;
    bool m_fallbackReadsAllowed = false;
    bool m_gsettingsRunning = false;
    QPointer<DesktopPortalSetting> m_portal;
    QPointer<KdeGlobals> m_kde;
    // the settings' database gsettings reads, followed once it was read
    QPointer<SettingsFileWatch> m_dconf;
    bool m_readAgain = false;
};
