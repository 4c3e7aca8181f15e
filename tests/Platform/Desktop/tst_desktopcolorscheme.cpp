/*
 * Checks how two kinds of input become a colour scheme: the number a portal answers, possibly
 * wrapped in D-Bus variants, and the text of GTK_THEME. Both conversions are static functions
 * without state, and whatever they do not recognise must come out as no preference.
 */
#include "Platform/Desktop/DesktopColorScheme.h"

#include <QDBusVariant>
#include <QtTest>

using Scheme = DesktopColorScheme::Scheme;

// The desktop's dark or light preference, as the portal answers it (in one variant or two) or
// as GTK_THEME names it.
class TestDesktopColorScheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void portalValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<Scheme>("scheme");
        QTest::newRow("dark") << QVariant(1u) << Scheme::Dark;
        QTest::newRow("light") << QVariant(2u) << Scheme::Light;
        QTest::newRow("no preference") << QVariant(0u) << Scheme::NoPreference;
        QTest::newRow("unknown") << QVariant(7u) << Scheme::NoPreference;
        // Wrapping must not change the answer: 1 stays dark inside one variant, and 2 stays light
        // inside two.
        QTest::newRow("in a variant")
            << QVariant::fromValue(QDBusVariant(QVariant(1u))) << Scheme::Dark;
        QTest::newRow("in two variants")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(2u))))
            << Scheme::Light;
        // The right word in the wrong type does not count, since the portal's value is a number.
        QTest::newRow("text") << QVariant(u"dark"_qs) << Scheme::NoPreference;
        QTest::newRow("nothing") << QVariant() << Scheme::NoPreference;
    }

    void portalValue()
    {
        QFETCH(QVariant, value);
        QFETCH(Scheme, scheme);
        QCOMPARE(DesktopColorScheme::fromPortalValue(value), scheme);
    }

    void gtkTheme()
    {
        QCOMPARE(DesktopColorScheme::fromGtkTheme(u"Adwaita:dark"_qs), Scheme::Dark);
        // A theme name without the dark suffix says nothing about a wish for light.
        QCOMPARE(DesktopColorScheme::fromGtkTheme(u"Adwaita"_qs), Scheme::NoPreference);
        QCOMPARE(DesktopColorScheme::fromGtkTheme(u""_qs), Scheme::NoPreference);
    }
};

QTEST_GUILESS_MAIN(TestDesktopColorScheme)
#include "tst_desktopcolorscheme.moc"
