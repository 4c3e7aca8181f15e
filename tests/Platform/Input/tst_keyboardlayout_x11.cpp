/*
 * Checks how the keyboard layout is worked out from the X root window's _XKB_RULES_NAMES property.
 * Table rows feed hand-built property bytes and a group index straight to the parser, while the
 * last test writes such bytes to a live server and reads them back through
 * KeyboardLayout::current(). That write belongs to a guard object that must outlive the
 * comparison, since its destructor puts the old value back.
 */
#include "Platform/Input/KeyboardLayout.h"

#include <QtTest>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using OptionalLayout = std::optional<KeyboardLayout>;
Q_DECLARE_METATYPE(OptionalLayout)

namespace {

// The property's value: NUL-terminated fields.
QByteArray rulesNames(const QList<QByteArray> &fields)
{
    QByteArray value;
    // The last field gets its NUL too, and an empty field still takes one byte, so later fields
    // keep their position: a, empty, b becomes the five bytes a 0 0 b 0.
    for (const QByteArray &field : fields)
        value += field + '\0';
    return value;
}

// The root window's layout names, set for the test and put back afterwards.
class RulesNamesOverride
{
public:
    explicit RulesNamesOverride(const QByteArray &value)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        // xcb_connect returns an object even on failure, so the error state is tested instead of
        // null, and before the setup data is used.
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        static constexpr char name[] = "_XKB_RULES_NAMES";
        // sizeof counts the closing NUL, so the length sent is 17 - 1 = 16. xcb replies are
        // allocated with malloc, hence std::free as the deleter.
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(
                m_connection, xcb_intern_atom(m_connection, false, sizeof name - 1, name), nullptr),
            &std::free);
        m_atom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        // Has to happen before set() replaces the value. The length is in four-byte units, so up
        // to 1024 bytes are read.
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> old(
            xcb_get_property_reply(
                m_connection,
                xcb_get_property(m_connection, false, m_root, m_atom, XCB_ATOM_STRING, 0, 256),
                nullptr),
            &std::free);
        // An absent property answers with format 0, which leaves m_saved empty.
        if (old && old->format == 8)
            m_saved = QByteArray(static_cast<const char *>(xcb_get_property_value(old.get())),
                                 xcb_get_property_value_length(old.get()));
        set(value);
    }

    ~RulesNamesOverride()
    {
        if (xcb_connection_has_error(m_connection) == 0)
            set(m_saved);
        xcb_disconnect(m_connection);
    }

    bool isConnected() const { return xcb_connection_has_error(m_connection) == 0; }

private:
    void set(const QByteArray &value)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, m_atom, XCB_ATOM_STRING, 8,
                            uint32_t(value.size()), value.constData());
        sync();
    }

    void sync()
    {
        // Requests are queued, and the server handles one client's requests in order. Waiting for
        // this reply therefore proves that the property change before it has been processed;
        // without it, another connection could still read the old names.
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_atom_t m_atom = XCB_ATOM_NONE;
    QByteArray m_saved;
};

} // namespace

class TestKeyboardLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromRulesNames_data()
    {
        QTest::addColumn<QByteArray>("names");
        QTest::addColumn<int>("group");
        QTest::addColumn<OptionalLayout>("expected");

        // The third field lists layouts and the fourth their variants, matched by position: us
        // pairs with the empty entry before the comma, ru with phonetic.
        const QByteArray twoLayouts
            = rulesNames({"evdev", "pc105", "us,ru", ",phonetic", "grp:alt_shift_toggle"});
        QTest::newRow("first group") << twoLayouts << 0 << OptionalLayout({"us", ""});
        QTest::newRow("second group with its variant")
            << twoLayouts << 1 << OptionalLayout({"ru", "phonetic"});
        // Two layouts and group 2 give 2 mod 2 = 0, hence us again.
        QTest::newRow("a group past the list wraps")
            << twoLayouts << 2 << OptionalLayout({"us", ""});
        QTest::newRow("no variants listed")
            << rulesNames({"evdev", "pc105", "de"}) << 0 << OptionalLayout({"de", ""});
        QTest::newRow("no layout")
            << rulesNames({"evdev", "pc105", "", ""}) << 0 << OptionalLayout();
        QTest::newRow("too short") << rulesNames({"evdev", "pc105"}) << 0 << OptionalLayout();
    }

    void fromRulesNames()
    {
        QFETCH(QByteArray, names);
        QFETCH(int, group);
        QFETCH(OptionalLayout, expected);
        QCOMPARE(KeyboardLayout::fromRulesNames(names, group), expected);
    }

    void readsTheServersLayouts()
    {
        RulesNamesOverride names(rulesNames({"evdev", "pc105", "de,ru", "nodeadkeys,", ""}));
        if (!names.isConnected())
            QSKIP("no X server");
        // The server's own keymap has one group, so the first layout is the one in use.
        QCOMPARE(KeyboardLayout::current(), OptionalLayout({"de", "nodeadkeys"}));
    }
};

QTEST_GUILESS_MAIN(TestKeyboardLayout)
#include "tst_keyboardlayout_x11.moc"
