#pragma once

#include "GlobalHotkey.h"

#include <QObject>

// The model behind a settings row that records new keys for a named global shortcut: start
// recording, feed it key presses, and it validates, stores and re-grabs them through
// GlobalHotkey. The view only binds to its properties and forwards key events.
class HotkeyRecorderModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool available READ isAvailable CONSTANT)
    Q_PROPERTY(bool recording READ isRecording NOTIFY recordingChanged)
    Q_PROPERTY(QString shortcutText READ shortcutText NOTIFY shortcutTextChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    explicit HotkeyRecorderModel(GlobalHotkey *hotkey,
                                 const QString &name = GlobalHotkey::ToggleIsland,
                                 QObject *parent = nullptr);

    QString name() const { return m_name; }
    bool isAvailable() const;
    bool isRecording() const { return m_recording; }
    // The keys in force as the user reads them ("Alt+Space", "Super+K"), empty when none are set.
    QString shortcutText() const;
    // Why the last choice was refused, or why the keys in force are not grabbed.
    QString errorText() const;

    Q_INVOKABLE void startRecording();
    Q_INVOKABLE void cancelRecording();
    // A key press while recording (Qt key code and modifier flags, as QML's KeyEvent gives them).
    // Returns whether the press was used. Bare modifiers wait for a key; Escape cancels;
    // Backspace or Delete alone removes the shortcut.
    Q_INVOKABLE bool takeKeyEvent(int key, int modifiers);
    // Back to the default keys; when they cannot be had, the error says that the reset failed
    // and why, in place of whatever it said before.
    Q_INVOKABLE void resetToDefault();

Q_SIGNALS:
    void recordingChanged();
    void shortcutTextChanged();
    void errorTextChanged();

private:
    void setRecording(bool recording);
    void setValidationError(const QString &error);
    // whether the keys took
    bool apply(const KeyCombination &keys);

    GlobalHotkey *m_hotkey;
    QString m_name;
    bool m_recording = false;
    QString m_validationError;
};
