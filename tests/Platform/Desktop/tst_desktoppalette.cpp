/*
 * Checks the palette from its sources to its use: kdeglobals text is parsed into a scheme, a
 * choice is made between that scheme, the platform's palette and the program's own two, and text
 * colours are adjusted until they can be read. Most tests call static functions on fixtures or
 * palettes built by hand. The last one runs a live DesktopPalette against a private D-Bus and a
 * temporary file, and waits for it to follow replacements of that file.
 */
#include "Platform/Desktop/ColorContrast.h"
#include "Platform/Desktop/DesktopPalette.h"
#include "Platform/Desktop/KdeColorScheme.h"
#include "Platform/Desktop/KdeGlobals.h"

#include "FakePortalSettings.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

using Scheme = DesktopColorScheme::Scheme;

namespace {

// The longest a change may take to show, in milliseconds; the waits below end as soon as it does.
constexpr int FollowMs = 1000;

// A missing fixture reads as empty text, which is no scheme, so it shows up as wrong colours in
// the tests that use it.
QString fixture(const QString &name)
{
    QFile file(QStringLiteral(BRIMLET_FIXTURES_DIR "/kdeglobals/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Falls back to a default palette, so the data functions can call it without handling a failure.
QPalette kdePalette(const QString &name)
{
    return KdeColorScheme::palette(KdeGlobals::parse(fixture(name))).value_or(QPalette());
}

// QSaveFile writes to a temporary file and renames it over the target in commit(), so a reader
// sees the old or the new content, not half of it. The chain stops at the first failure, and
// without a commit the old file stays.
bool writeAtomically(const QString &path, const QString &contents)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents.toUtf8()) >= 0 && file.commit();
}

} // namespace

// The palette of the program's own windows: KDE's scheme read whole from kdeglobals, the portal's
// and GTK's wishes, every text colour readable on its background, and KDE's changes followed.
class TestDesktopPalette : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kdeScheme_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("base");
        QTest::newRow("Breeze Dark")
            << "breeze-dark" << QColor(42, 46, 50) << QColor(252, 252, 252) << QColor(27, 30, 32);
        QTest::newRow("Breeze") << "breeze-light" << QColor(239, 240, 241) << QColor(35, 38, 41)
                                << QColor(255, 255, 255);
    }

    // Text and background roles come from the one scheme.
    void kdeScheme()
    {
        QFETCH(QString, file);
        QFETCH(QColor, window);
        QFETCH(QColor, text);
        QFETCH(QColor, base);
        const QPalette palette = kdePalette(file);
        QCOMPARE(palette.color(QPalette::Window), window);
        QCOMPARE(palette.color(QPalette::WindowText), text);
        QCOMPARE(palette.color(QPalette::Base), base);
        QCOMPARE(palette.color(QPalette::Text), text);
        // The same in both rows: the two fixtures share their selection colour.
        QCOMPARE(palette.color(QPalette::Highlight), QColor(61, 174, 233));
    }

    void notAScheme_data()
    {
        QTest::addColumn<QString>("contents");
        QTest::newRow("empty") << "";
        QTest::newRow("no colours") << "[KDE]\nAnimationDurationFactor=0\n";
        // A background alone is not enough: both window colours must be there and valid, or there
        // is no palette at all.
        QTest::newRow("no window text") << "[Colors:Window]\nBackgroundNormal=1,2,3\n";
        QTest::newRow("not a colour") << "[Colors:Window]\nBackgroundNormal=dark\n"
                                         "ForegroundNormal=1,2,3\n";
        // 300 is above 255, the most a colour channel can hold.
        QTest::newRow("out of range") << "[Colors:Window]\nBackgroundNormal=1,2,300\n"
                                         "ForegroundNormal=1,2,3\n";
    }

    void notAScheme()
    {
        QFETCH(QString, contents);
        QVERIFY(!KdeColorScheme::palette(KdeGlobals::parse(contents)));
    }

    void readable_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("Breeze Dark") << kdePalette(u"breeze-dark"_qs);
        QTest::newRow("Breeze") << kdePalette(u"breeze-light"_qs);
        QTest::newRow("ours, dark") << DesktopPalette::darkPalette();
        QTest::newRow("ours, light") << DesktopPalette::lightPalette();
        // Fails on purpose: by the WCAG formula the window text, #bbbbbb on #eeeeee, has about
        // 1.7:1, and white on the pale blue selection about 1.6:1. Both must reach 4.5:1.
        QPalette faint(QColor(0xdd, 0xdd, 0xdd), QColor(0xee, 0xee, 0xee));
        faint.setColor(QPalette::WindowText, QColor(0xbb, 0xbb, 0xbb));
        faint.setColor(QPalette::Text, QColor(0xcc, 0xcc, 0xcc));
        faint.setColor(QPalette::ButtonText, QColor(0xcc, 0xcc, 0xcc));
        faint.setColor(QPalette::Highlight, QColor(0xaa, 0xcc, 0xff));
        faint.setColor(QPalette::HighlightedText, Qt::white);
        QTest::newRow("faint texts") << faint;
    }

    // Every text colour reads at 4.5:1 on what it is drawn on; the selection colour carries its
    // text and shows at 3:1 on the window, as the keyboard's frames drawn in it must.
    void readable()
    {
        QFETCH(QPalette, palette);
        const QPalette out = DesktopPalette::readable(palette);
        // Reads the adjusted palette, not the input, and just its active colour group.
        const auto ratio = [&out](QPalette::ColorRole a, QPalette::ColorRole b) {
            return ColorContrast::ratio(out.color(QPalette::Active, a),
                                        out.color(QPalette::Active, b));
        };
        // Text stands here twice because it is drawn on both backgrounds, so one colour has to
        // satisfy the two at once.
        const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
            {QPalette::WindowText, QPalette::Window},
            {QPalette::Text, QPalette::Base},
            {QPalette::Text, QPalette::Window},
            {QPalette::ButtonText, QPalette::Button},
            {QPalette::ToolTipText, QPalette::ToolTipBase},
            {QPalette::PlaceholderText, QPalette::Base},
            {QPalette::Link, QPalette::Window},
            {QPalette::HighlightedText, QPalette::Highlight},
        };
        for (const auto &[text, background] : pairs)
            QVERIFY2(ratio(text, background) >= ColorContrast::TextMinimum,
                     qPrintable(QStringLiteral("%1 on %2: %3")
                                    .arg(text)
                                    .arg(background)
                                    .arg(ratio(text, background))));
        // The selection colour is bound from two sides: it must stand out from the window here and
        // from its own text in the pairs above.
        QVERIFY(ratio(QPalette::Highlight, QPalette::Window) >= ColorContrast::MarkMinimum);
        // the scheme's tone stays
        QCOMPARE(DesktopPalette::isDark(out), DesktopPalette::isDark(palette));
    }

    void choose_data()
    {
        QTest::addColumn<Scheme>("wanted");
        QTest::addColumn<QString>("kde"); // the fixture read, or none
        QTest::addColumn<bool>("platformDark");
        QTest::addColumn<QString>("expected"); // "kde", "platform", "dark" or "light"
        // With no wish from the portal, the KDE scheme is taken as it is.
        QTest::newRow("KDE, nothing else said")
            << Scheme::NoPreference << "breeze-dark" << false << "kde";
        QTest::newRow("KDE, the portal agrees") << Scheme::Dark << "breeze-dark" << false << "kde";
        // the portal has switched before the file was written: its tone, in a palette of one piece
        QTest::newRow("KDE, the portal ahead, light")
            << Scheme::Light << "breeze-dark" << false << "platform";
        // KDE's light scheme contradicts the wish and the platform is light as well, so the
        // program's own dark palette is what remains.
        QTest::newRow("KDE, the portal ahead, dark")
            << Scheme::Dark << "breeze-light" << false << "dark";
        QTest::newRow("dark on a light platform") << Scheme::Dark << "" << false << "dark";
        // A platform that already has the wanted tone is preferred to the program's own palette.
        QTest::newRow("dark on a dark platform") << Scheme::Dark << "" << true << "platform";
        QTest::newRow("light on a dark platform") << Scheme::Light << "" << true << "light";
        QTest::newRow("nothing said") << Scheme::NoPreference << "" << true << "platform";
    }

    // Builds the three inputs from the row and compares the result with the palette the row names.
    void choose()
    {
        QFETCH(Scheme, wanted);
        QFETCH(QString, kde);
        QFETCH(bool, platformDark);
        QFETCH(QString, expected);
        QPalette platform = platformDark ? DesktopPalette::darkPalette() : QPalette(Qt::gray);
        // The dark platform starts as a copy of the program's dark palette; a window colour of its
        // own lets the check tell the two apart.
        platform.setColor(QPalette::Window,
                          platformDark ? QColor(0x10, 0x20, 0x30) : QColor(0xfa, 0xfa, 0xfa));
        // An empty name means that there is no KDE scheme, which is not the same as a scheme that
        // is a default palette.
        const std::optional<QPalette> scheme
            = kde.isEmpty() ? std::nullopt : std::optional(kdePalette(kde));
        const QPalette chosen = DesktopPalette::choose(wanted, scheme, platform);
        // The scheme is dereferenced just for rows that expect "kde", and those all name a
        // fixture.
        const QPalette expectedPalette = expected == u"kde" ? *scheme
            : expected == u"platform"                       ? platform
            : expected == u"dark"                           ? DesktopPalette::darkPalette()
                                                            : DesktopPalette::lightPalette();
        // A background and a text colour are both compared, so a mixture of two palettes would be
        // noticed.
        QCOMPARE(chosen.color(QPalette::Window), expectedPalette.color(QPalette::Window));
        QCOMPARE(chosen.color(QPalette::Text), expectedPalette.color(QPalette::Text));
    }

    void kdeChangesAreFollowed_data()
    {
        // Whether KDE's signal is sent as well; without it the change of the file has to be
        // enough.
        QTest::addColumn<bool>("notice");
        QTest::newRow("KDE says so") << true;
        QTest::newRow("only the file changes") << false;
    }

    // Plasma switches from Breeze to Breeze Dark: kdeglobals is replaced (by a rename, as KDE
    // writes it) and KDE announces it; the palette follows within a second either way.
    void kdeChangesAreFollowed()
    {
        QFETCH(bool, notice);
        PrivateBus bus;
        QVERIFY(!bus.address().isEmpty());
        QTemporaryDir config;
        const QString file = config.filePath(u"kdeglobals"_qs);
        QVERIFY(writeAtomically(file, fixture(u"breeze-light"_qs)));
        // The light fixture must be in place before this, because the first checks expect its
        // colours without any waiting.
        DesktopPalette palette({bus.connect(u"program"_qs), u"KDE"_qs, {}, file}, QPalette());
        QVERIFY(palette.followsChanges());
        QVERIFY(!palette.isDark());
        QCOMPARE(palette.palette().color(QPalette::Window), QColor(239, 240, 241));

        // Made after the first reading, so it counts changes alone.
        QSignalSpy changed(&palette, &DesktopPalette::paletteChanged);
        QVERIFY(writeAtomically(file, fixture(u"breeze-dark"_qs)));
        if (notice) {
            // what KDE sends: the changed keys by group
            using ChangedKeys = QMap<QString, QList<QByteArray>>;
            // Qt can send a map of this type over D-Bus only after it is registered, so this comes
            // before the signal is built.
            qDBusRegisterMetaType<ChangedKeys>();
            // A connection of its own, so the signal travels over the bus as one from another
            // program would.
            QDBusConnection kde = bus.connect(u"kde"_qs);
            QDBusMessage signal = QDBusMessage::createSignal(
                u"/kdeglobals"_qs, u"org.kde.kconfig.notify"_qs, u"ConfigChanged"_qs);
            signal << QVariant::fromValue(
                ChangedKeys {{u"Colors:Window"_qs, {QByteArray("BackgroundNormal")}}});
            QVERIFY(kde.send(signal));
        }
        // Runs the event loop while it polls, which lets the signal and the notice of the file's
        // change arrive.
        QTRY_VERIFY_WITH_TIMEOUT(palette.isDark(), FollowMs);
        QCOMPARE(palette.palette().color(QPalette::Window), QColor(42, 46, 50));

        // and back, a second time (the watch outlives the file it watched)
        QVERIFY(writeAtomically(file, fixture(u"breeze-light"_qs)));
        QTRY_VERIFY_WITH_TIMEOUT(!palette.isDark(), FollowMs);
        // At least one change for each of the two switches; more are allowed, since the signal and
        // the file watch may both report the same one.
        QVERIFY(changed.count() >= 2);
    }
};

// The test deals in palettes, which belong to Qt's GUI side, so it runs with a GUI application
// object.
QTEST_MAIN(TestDesktopPalette)
#include "tst_desktoppalette.moc"
