#pragma once

#include "Platform/Files/SettingsKeys.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// A key with its modifiers, e.g. Alt+Space. Stored in the defaults in Qt's portable key text
// ("Meta+Space"); shown to the user in the Linux desktops' words ("Super+Space").
struct KeyCombination
{
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;

    bool isEmpty() const { return key == Qt::Key_unknown || key == 0; }
    QString toString() const; // "Alt+Space", "Meta+Space": what the defaults keep
    // What the user reads: the modifiers (Ctrl, Alt, Shift, Super) and then the key, each a
    // part; empty for no keys.
    QStringList displayParts() const;
    QString displayText() const; // "Super+Space"
    static std::optional<KeyCombination> fromString(const QString &text);
    bool operator==(const KeyCombination &) const = default;
};

// Registers system-wide key grabs for the window system. Implementations: XcbHotkeyBackend
// (X11) and one that is never available (Wayland, no display); tests use a fake.
class HotkeyBackend : public QObject
{
    Q_OBJECT

public:
    struct GrabResult
    {
        bool ok = false;
        QString error; // for the user; empty on success
    };

    using QObject::QObject;
    virtual bool isAvailable() const = 0;
    virtual QString unavailableReason() const = 0;
    virtual GrabResult grab(int id, const KeyCombination &keys) = 0;
    virtual void ungrab(int id) = 0;

Q_SIGNALS:
    void pressed(int id);
};

// Named global shortcuts ("toggleIsland", Alt+Space by default). The user's choice of keys is
// kept in the defaults under "hotkey.<name>" (an empty text means no keys). A grab that fails,
// because the desktop or another program owns the keys, is published in errorText() and written
// to stderr; the handler then simply never fires until other keys are chosen.
class GlobalHotkey : public QObject
{
    Q_OBJECT

public:
    static inline const QString ToggleIsland = SettingsKeys::ToggleIslandHotkey;

    explicit GlobalHotkey(std::unique_ptr<HotkeyBackend> backend, QObject *parent = nullptr);
    ~GlobalHotkey() override;

    static GlobalHotkey &shared(); // on the platform's backend, created on first use
    static void setShared(GlobalHotkey *hotkey); // tests; nullptr restores the standard one
    static std::unique_ptr<HotkeyBackend> createPlatformBackend();

    static KeyCombination defaultShortcut(const QString &name);
    static QString defaultsKey(const QString &name) { return QStringLiteral("hotkey.") + name; }

    bool isAvailable() const;
    // The stored keys, the default when nothing (or something unreadable) is stored.
    KeyCombination shortcut(const QString &name) const;
    // Registers the key-down handler for `name` and grabs its keys.
    void onKeyDown(const QString &name, std::function<void()> handler);
    // Grabs new keys for `name` and stores them. When the grab fails the previous keys stay
    // grabbed and stored, and the failure is published; returns whether the new keys took.
    bool setShortcut(const QString &name, const KeyCombination &keys);
    bool isGrabbed(const QString &name) const;
    QString errorText(const QString &name) const;

Q_SIGNALS:
    void shortcutChanged(const QString &name);
    void errorTextChanged(const QString &name);

private:
    int idFor(const QString &name);
    bool grabStored(const QString &name);
    void setError(const QString &name, const QString &error);

    std::unique_ptr<HotkeyBackend> m_backend;
    QHash<QString, int> m_ids;
    QHash<QString, std::function<void()>> m_handlers;
    QHash<QString, QString> m_errors;
    QHash<QString, bool> m_grabbed;
    bool m_reportedUnavailable = false;
};
