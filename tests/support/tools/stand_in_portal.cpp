// brimlet-stand-in-portal: the desktop portal's settings (org.freedesktop.portal.Settings) on the
// session bus, for running Brimlet on a desktop without a portal and switching its scheme while it
// runs. Answers Read for the appearance's color-scheme (0 none, 1 dark, 2 light) and GNOME's
// enable-animations, and takes changes on standard input, one a line:
//   color-scheme 1
//   enable-animations false
// each announced with SettingChanged, as a portal does.

#include "FakePortalSettings.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSocketNotifier>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace {

const QString AppearanceGroup = u"org.freedesktop.appearance"_qs;
const QString InterfaceGroup = u"org.gnome.desktop.interface"_qs;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FakePortalSettings portal;
    portal.set(AppearanceGroup, u"color-scheme"_qs, 0u);
    portal.set(InterfaceGroup, u"enable-animations"_qs, true);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!portal.serve(bus)) {
        std::fputs("brimlet-stand-in-portal: the portal's name is taken, or there is no session "
                   "bus\n",
                   stderr);
        return 1;
    }
    std::fputs("brimlet-stand-in-portal: serving; type \"color-scheme 1\" or "
               "\"enable-animations false\"\n",
               stderr);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[256];
        if (!std::fgets(line, sizeof line, stdin)) {
            QCoreApplication::quit(); // standard input closed
            return;
        }
        const QStringList words = QString::fromLocal8Bit(line).simplified().split(u' ');
        if (words.size() != 2)
            return;
        if (words[0] == u"color-scheme")
            portal.change(AppearanceGroup, words[0], words[1].toUInt());
        else if (words[0] == u"enable-animations")
            portal.change(InterfaceGroup, words[0], words[1] == u"true");
        else
            return;
        std::fprintf(stderr, "brimlet-stand-in-portal: %s is %s\n", qPrintable(words[0]),
                     qPrintable(words[1]));
    });
    return app.exec();
}
