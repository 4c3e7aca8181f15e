/*
 * Maps named shortcuts to system-wide key grabs and runs the handler when the backend reports a
 * press. The keys for a name come from the defaults, or from the built-in choice when nothing
 * readable is stored, and reach the backend under a small integer id; a press comes back as that
 * id and is turned into the name and then the handler. Changing keys tries the grab first and
 * writes the defaults only once it has succeeded, so the stored keys can serve as the way back.
 * The outcome for a name is kept as a grabbed flag and an error text, and listeners hear of
 * changes through signals.
 */
#include "GlobalHotkey.h"

#include "Platform/Files/Defaults.h"
#include "Platform/Process/Logging.h"
#include "XcbHotkeyBackend.h"

#include <QGuiApplication>
#include <QKeySequence>

namespace {

// Not owned: whoever sets it keeps the object alive until it is replaced or reset to nullptr.
GlobalHotkey *g_override = nullptr;

// Stands in where no grabs are possible, so that GlobalHotkey needs no null checks. A grab fails
// with the stored reason, which then travels the same way as a real refusal and ends up in
// errorText().
class UnavailableHotkeyBackend : public HotkeyBackend
{
public:
    explicit UnavailableHotkeyBackend(QString reason)
        : m_reason(std::move(reason))
    {
    }
    bool isAvailable() const override { return false; }
    QString unavailableReason() const override { return m_reason; }
    GrabResult grab(int, const KeyCombination &) override { return {false, m_reason}; }
    void ungrab(int) override { }

private:
    QString m_reason;
};

// Given for any platform other than xcb, the offscreen one included.
const QString WaylandHint = QStringLiteral(
    "Global hot keys need an X11 session. Bind a shortcut in your desktop's settings to Brimlet's "
    "D-Bus action toggleIsland instead.");

} // namespace

QString KeyCombination::toString() const
{
    if (isEmpty())
        return {};
    return QKeySequence(QKeyCombination(modifiers, key)).toString(QKeySequence::PortableText);
}

// The order of the table fixes the order of the parts: Meta and Control with K give "Ctrl",
// "Super", "K", whatever order the keys were pressed in.
QStringList KeyCombination::displayParts() const
{
    if (isEmpty())
        return {};
    // The modifier Qt calls Meta is the key the desktops (and the keyboards' legends) call Super.
    static const std::pair<Qt::KeyboardModifier, const char *> Names[] = {
        {Qt::ControlModifier, "Ctrl"},
        {Qt::AltModifier, "Alt"},
        {Qt::ShiftModifier, "Shift"},
        {Qt::MetaModifier, "Super"},
    };
    QStringList parts;
    for (const auto &[modifier, name] : Names) {
        if (modifiers.testFlag(modifier))
            parts.append(QString::fromLatin1(name));
    }
    parts.append(QKeySequence(key).toString(QKeySequence::PortableText));
    return parts;
}

QString KeyCombination::displayText() const
{
    return displayParts().join(QLatin1Char('+'));
}

// Blank text is a valid answer, the empty combination, while nullopt means the text could not be
// read. shortcut() relies on the difference: the first leaves the name without keys, the second
// falls back to the default.
std::optional<KeyCombination> KeyCombination::fromString(const QString &text)
{
    if (text.trimmed().isEmpty())
        return KeyCombination {};
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    // A grab covers one chord, so a sequence such as "Ctrl+K, Ctrl+C" (count 2) is turned down as
    // unreadable.
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown)
        return std::nullopt;
    return KeyCombination {sequence[0].key(), sequence[0].keyboardModifiers()};
}

GlobalHotkey::GlobalHotkey(std::unique_ptr<HotkeyBackend> backend, QObject *parent)
    : QObject(parent)
    , m_backend(std::move(backend))
{
    connect(m_backend.get(), &HotkeyBackend::pressed, this, [this](int id) {
        const QString name = m_ids.key(id);
        // The handler is copied out of the hash, so it may replace itself through onKeyDown()
        // while it runs. A name without a handler yields an empty function, which tests false.
        if (const auto handler = m_handlers.value(name))
            handler();
    });
}

GlobalHotkey::~GlobalHotkey() = default;

// The backend is chosen once, at the first call without an override, so that call has to come
// after the QGuiApplication exists: before then the platform name is not known and the unavailable
// backend would be kept for the whole run.
GlobalHotkey &GlobalHotkey::shared()
{
    if (g_override)
        return *g_override;
    // Never destroyed: its socket notifier cannot be torn down after the application object is
    // gone (the X server drops the grabs when the process ends).
    static auto *standard = new GlobalHotkey(createPlatformBackend());
    return *standard;
}

void GlobalHotkey::setShared(GlobalHotkey *hotkey)
{
    g_override = hotkey;
}

std::unique_ptr<HotkeyBackend> GlobalHotkey::createPlatformBackend()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::make_unique<UnavailableHotkeyBackend>(WaylandHint);
    auto backend = std::make_unique<XcbHotkeyBackend>();
    // The reason is copied into the replacement here, before the failed X11 backend is destroyed
    // on return.
    if (!backend->isAvailable())
        return std::make_unique<UnavailableHotkeyBackend>(backend->unavailableReason());
    return backend;
}

KeyCombination GlobalHotkey::defaultShortcut(const QString &name)
{
    if (name == ToggleIsland)
        return {Qt::Key_Space, Qt::AltModifier};
    return {};
}

bool GlobalHotkey::isAvailable() const
{
    return m_backend->isAvailable();
}

KeyCombination GlobalHotkey::shortcut(const QString &name) const
{
    const QString key = defaultsKey(name);
    // Presence is tested apart from the value, because a stored empty text means the user removed
    // the keys and must not bring the default back.
    if (!Defaults::shared().contains(key))
        return defaultShortcut(name);
    const QString stored = Defaults::shared().stringValue(key);
    if (const auto keys = KeyCombination::fromString(stored))
        return *keys;
    qCWarning(lcHotkey, "Brimlet: the stored hot key \"%s\" for %s is not readable; using %s.",
              qPrintable(stored), qPrintable(name),
              qPrintable(defaultShortcut(name).displayText()));
    return defaultShortcut(name);
}

int GlobalHotkey::idFor(const QString &name)
{
    const auto it = m_ids.constFind(name);
    if (it != m_ids.constEnd())
        return *it;
    // Entries are not removed from m_ids, so size plus one is always unused: the first name gets
    // 1, the second 2.
    const int id = int(m_ids.size()) + 1;
    m_ids.insert(name, id);
    return id;
}

// A second call for the same name replaces the handler and grabs again. A failed grab is not
// returned here; it shows in isGrabbed() and errorText().
void GlobalHotkey::onKeyDown(const QString &name, std::function<void()> handler)
{
    m_handlers.insert(name, std::move(handler));
    grabStored(name);
}

// Brings the backend in line with the defaults for one name. Having no keys counts as success and
// clears the error.
bool GlobalHotkey::grabStored(const QString &name)
{
    const KeyCombination keys = shortcut(name);
    const int id = idFor(name);
    m_backend->ungrab(id);
    m_grabbed.insert(name, false);
    if (keys.isEmpty()) {
        setError(name, {});
        return true;
    }
    const HotkeyBackend::GrabResult result = m_backend->grab(id, keys);
    m_grabbed.insert(name, result.ok);
    setError(name, result.error);
    if (result.ok) {
        qCInfo(lcHotkey, "Brimlet: hot key %s registered for %s.", qPrintable(keys.displayText()),
               qPrintable(name));
    } else if (m_backend->isAvailable() || !m_reportedUnavailable) {
        // An unavailable backend would fail for every name with the same reason, so it is logged
        // once; with a working backend each refusal is logged.
        m_reportedUnavailable = !m_backend->isAvailable();
        qCWarning(lcHotkey, "Brimlet: hot key %s for %s is not registered: %s",
                  qPrintable(keys.displayText()), qPrintable(name), qPrintable(result.error));
    }
    return result.ok;
}

bool GlobalHotkey::setShortcut(const QString &name, const KeyCombination &keys)
{
    const int id = idFor(name);
    // Read before the defaults are written below, since afterwards shortcut() would return the new
    // keys and no change would be seen.
    const KeyCombination previous = shortcut(name);
    if (!keys.isEmpty()) {
        m_backend->ungrab(id);
        const HotkeyBackend::GrabResult result = m_backend->grab(id, keys);
        if (!result.ok) {
            qCWarning(lcHotkey, "Brimlet: hot key %s for %s is not registered: %s",
                      qPrintable(keys.displayText()), qPrintable(name), qPrintable(result.error));
            // The defaults still hold the old keys at this point, so this grabs them again. It
            // also overwrites the error with its own result, which is why the refusal of the new
            // keys is set after it.
            grabStored(name); // the previous keys stay in force
            setError(name, result.error);
            return false;
        }
        m_grabbed.insert(name, true);
    } else {
        m_backend->ungrab(id);
        m_grabbed.insert(name, false);
    }
    setError(name, {});
    Defaults::shared().setValue(defaultsKey(name), keys.toString());
    if (!(previous == keys))
        Q_EMIT shortcutChanged(name);
    return true;
}

bool GlobalHotkey::isGrabbed(const QString &name) const
{
    return m_grabbed.value(name, false);
}

QString GlobalHotkey::errorText(const QString &name) const
{
    return m_errors.value(name);
}

void GlobalHotkey::setError(const QString &name, const QString &error)
{
    // A name without an entry reads as an empty text, so clearing an error that was never set
    // emits nothing.
    if (m_errors.value(name) == error)
        return;
    m_errors.insert(name, error);
    Q_EMIT errorTextChanged(name);
}
