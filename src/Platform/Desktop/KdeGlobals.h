#pragma once

#include "SettingsFileWatch.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

class QDBusMessage;

// KDE's settings file kdeglobals (the colour scheme, the animation speed), read when made and
// followed while the program runs: KDE announces its changes on the session bus (kconfig's
// ConfigChanged for /kdeglobals, and the older KGlobalSettings notifyChange), and the file is
// watched as well, for whatever else writes it.
class KdeGlobals : public QObject
{
    Q_OBJECT

public:
    // group ("Colors:Window") -> key ("BackgroundNormal") -> value ("239,240,241")
    using Groups = QHash<QString, QHash<QString, QString>>;

    // `userFile`: the file KDE writes for the user; the system's defaults (in the other
    // configuration folders) are read beneath it. `bus`: where KDE's notices come from.
    KdeGlobals(const QString &userFile, const QDBusConnection &bus, QObject *parent = nullptr);

    // The user's kdeglobals in the configuration folder (XDG_CONFIG_HOME), whether it exists yet
    // or not.
    static QString userFile();
    // Whether XDG_CURRENT_DESKTOP (a list separated by colons) names KDE.
    static bool isKdeDesktop(const QString &currentDesktop);
    // An INI text as KDE writes it; a later value of a key wins.
    static Groups parse(const QString &contents);

    Groups groups() const { return m_groups; }
    QString value(const QString &group, const QString &key) const;
    // Whether KDE's notices reach this reader (the file is watched either way).
    bool followsNotices() const { return m_followsNotices; }
    // Reads the file again now (changed() when it says something new).
    void refresh();

Q_SIGNALS:
    // What the file says changed.
    void changed();

private Q_SLOTS:
    void kdeNotice(const QDBusMessage &message);

private:
    // the user's own file, followed
    SettingsFileWatch m_watch;
    Groups m_groups;
    bool m_followsNotices = false;
};
