#pragma once

#include "DesktopColorScheme.h"

#include <QDBusConnection>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <optional>

class KdeGlobals;

// The colours of the program's own windows (settings, the first-run window, the tray menu, the
// updater's windows), from one source: the desktop's colour scheme as KDE (kdeglobals), the
// desktop portal and GTK say it. On KDE the scheme's own palette; where the desktop asks for dark
// or light and the platform's palette is the other, a palette of ours of the one asked for. Every
// role comes from the one palette, so no text of one scheme lands on a background of the other,
// and each text colour is nudged, where it must be, to read at 4.5:1 on what it is drawn on.
// The desktop's changes are followed while the program runs.
class DesktopPalette : public QObject
{
    Q_OBJECT

public:
    // Where the desktop says what it wants.
    struct Sources
    {
        QDBusConnection bus; // the desktop portal's and KDE's notices
        QString currentDesktop; // XDG_CURRENT_DESKTOP
        QString gtkTheme; // GTK_THEME
        QString kdeGlobalsFile; // the user's kdeglobals, read on KDE

        // The session bus and this process's environment.
        static Sources environment();
    };

    // `platformPalette`: what the platform gave the application, used where the desktop asks
    // for nothing it does not already give.
    DesktopPalette(const Sources &sources, const QPalette &platformPalette,
                   QObject *parent = nullptr);
    ~DesktopPalette() override;

    QPalette palette() const { return m_palette; }
    bool isDark() const { return isDark(m_palette); }
    // Whether the desktop's changes reach it: the portal's, and on KDE also KDE's own notices.
    bool followsChanges() const;
    // Makes the palette the application's, now and whenever it changes.
    void applyToApplication();

    // The palette for a desktop that asks for `wanted`, with KDE's scheme when there is one.
    static QPalette choose(DesktopColorScheme::Scheme wanted, const std::optional<QPalette> &kde,
                           const QPalette &platform);
    // `palette` with each text colour readable on its background, the selection's included, and
    // the disabled texts dimmed towards their backgrounds.
    static QPalette readable(QPalette palette);
    static QPalette lightPalette();
    static QPalette darkPalette();
    // Whether a palette reads as dark (its window colour is).
    static bool isDark(const QPalette &palette);
    // The colours a button of `button`'s colour shows under its title: Fusion lightens the face
    // of a dark button by up to half and shades its gradient.
    static QList<QColor> buttonFaces(const QColor &button);

Q_SIGNALS:
    void paletteChanged();

private:
    void update();

    DesktopColorScheme *m_scheme = nullptr;
    KdeGlobals *m_kde = nullptr; // on KDE only
    QPalette m_platform;
    QPalette m_palette;
    bool m_applies = false;
};
