#include "HotkeyRecorderModel.h"

namespace {

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

constexpr Qt::KeyboardModifiers UsedModifiers
    = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

HotkeyRecorderModel::HotkeyRecorderModel(GlobalHotkey *hotkey, const QString &name, QObject *parent)
    : QObject(parent)
    , m_hotkey(hotkey)
    , m_name(name)
{
    connect(m_hotkey, &GlobalHotkey::shortcutChanged, this, [this](const QString &changed) {
        if (changed == m_name)
            Q_EMIT shortcutTextChanged();
    });
    connect(m_hotkey, &GlobalHotkey::errorTextChanged, this, [this](const QString &changed) {
        if (changed == m_name)
            Q_EMIT errorTextChanged();
    });
}

bool HotkeyRecorderModel::isAvailable() const
{
    return m_hotkey->isAvailable();
}

QString HotkeyRecorderModel::shortcutText() const
{
    return m_hotkey->shortcut(m_name).displayText();
}

QString HotkeyRecorderModel::errorText() const
{
    if (!m_validationError.isEmpty())
        return m_validationError;
    return m_hotkey->errorText(m_name);
}

void HotkeyRecorderModel::setRecording(bool recording)
{
    if (m_recording == recording)
        return;
    m_recording = recording;
    Q_EMIT recordingChanged();
}

void HotkeyRecorderModel::setValidationError(const QString &error)
{
    if (m_validationError == error)
        return;
    m_validationError = error;
    Q_EMIT errorTextChanged();
}

void HotkeyRecorderModel::startRecording()
{
    setValidationError({});
    setRecording(true);
}

void HotkeyRecorderModel::cancelRecording()
{
    // the refused keys go with the recording: the keys in force stay, and only their own error
    // (a refused grab) is left to show
    setValidationError({});
    setRecording(false);
}

bool HotkeyRecorderModel::takeKeyEvent(int key, int modifiers)
{
    if (!m_recording)
        return false;
    if (isModifierKey(key))
        return true;
    const Qt::KeyboardModifiers mods = Qt::KeyboardModifiers(modifiers) & UsedModifiers;
    if (!mods && key == Qt::Key_Escape) {
        cancelRecording();
        return true;
    }
    if (!mods && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        apply({});
        return true;
    }

    const Qt::Key qtKey = key == Qt::Key_Backtab ? Qt::Key_Tab : Qt::Key(key);
    const bool functionKey = qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35;
    // A plain or shifted letter would be taken from every other program's typing.
    if (!functionKey && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        setValidationError(QStringLiteral("Use Ctrl, Alt or Super together with this key."));
        return true;
    }
    apply({qtKey, mods});
    return true;
}

void HotkeyRecorderModel::resetToDefault()
{
    const KeyCombination keys = GlobalHotkey::defaultShortcut(m_name);
    if (apply(keys))
        return;
    // The refusal may read as the error already shown (the default keys were refused at the
    // start too): said as the answer to this click, so that the click is seen to have failed.
    setValidationError(QStringLiteral("Reset to %1 did not work: %2")
                           .arg(keys.displayText(), m_hotkey->errorText(m_name)));
}

bool HotkeyRecorderModel::apply(const KeyCombination &keys)
{
    setRecording(false);
    setValidationError({});
    const bool took = m_hotkey->setShortcut(m_name, keys);
    // The error of a refused grab comes from GlobalHotkey; make sure the view re-reads both.
    Q_EMIT shortcutTextChanged();
    Q_EMIT errorTextChanged();
    return took;
}
