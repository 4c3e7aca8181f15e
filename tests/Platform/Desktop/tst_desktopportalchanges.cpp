#include "Platform/Desktop/DesktopColorScheme.h"
#include "Platform/Desktop/MotionPreference.h"

#include "FakePortalSettings.h"

#include <QtTest>

#include <memory>

namespace {

// "within a second" of the desktop's change
constexpr int FollowMs = 1000;

const QString AppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString ColorSchemeKey = QStringLiteral("color-scheme");
const QString InterfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString AnimationsKey = QStringLiteral("enable-animations");

} // namespace

// The desktop's changes reach the program's readers while it runs: the dark or light scheme and
// the reduce-motion switch, as the portal's SettingChanged announces them. The readers subscribe
// first thing in this process, as they do in the program, where nothing has named the signal's
// variant type before them: a subscription the bus refuses for it would fail this test.
class TestDesktopPortalChanges : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<DesktopColorScheme> m_scheme;
    std::unique_ptr<DesktopMotionPreference> m_motion;
    std::unique_ptr<FakePortalSettings> m_portal;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        m_bus = std::make_unique<PrivateBus>();
        QVERIFY(!m_bus->address().isEmpty());
        const QDBusConnection program = m_bus->connect(QStringLiteral("program"));
        m_scheme = std::make_unique<DesktopColorScheme>(program, QString());
        m_motion = std::make_unique<DesktopMotionPreference>(program);

        // the portal comes up after them, as it may at a desktop's start
        m_portal = std::make_unique<FakePortalSettings>();
        QDBusConnection portalSide = m_bus->connect(QStringLiteral("portal"));
        QVERIFY(m_portal->serve(portalSide));
    }

    void cleanupTestCase()
    {
        m_portal.reset();
        m_motion.reset();
        m_scheme.reset();
        m_bus.reset();
    }

    void readersSubscribed()
    {
        QVERIFY(m_scheme->followsChanges());
        QVERIFY(m_motion->followsChanges());
    }

    void schemeFollowsThePortal()
    {
        QSignalSpy changed(m_scheme.get(), &DesktopColorScheme::schemeChanged);
        m_portal->change(AppearanceGroup, ColorSchemeKey, 1u);
        QTRY_COMPARE_WITH_TIMEOUT(m_scheme->scheme(), DesktopColorScheme::Scheme::Dark, FollowMs);
        m_portal->change(AppearanceGroup, ColorSchemeKey, 2u);
        QTRY_COMPARE_WITH_TIMEOUT(m_scheme->scheme(), DesktopColorScheme::Scheme::Light, FollowMs);
        // another setting of the group is not this one
        m_portal->change(AppearanceGroup, QStringLiteral("accent-color"), 1u);
        QTest::qWait(100);
        QCOMPARE(m_scheme->scheme(), DesktopColorScheme::Scheme::Light);
        QCOMPARE(changed.count(), 2);
    }

    void reduceMotionFollowsThePortal()
    {
        m_portal->change(InterfaceGroup, AnimationsKey, false);
        QTRY_VERIFY_WITH_TIMEOUT(m_motion->reduceMotion(), FollowMs);
        m_portal->change(InterfaceGroup, AnimationsKey, true);
        QTRY_VERIFY_WITH_TIMEOUT(!m_motion->reduceMotion(), FollowMs);
    }
};

QTEST_GUILESS_MAIN(TestDesktopPortalChanges)
#include "tst_desktopportalchanges.moc"
