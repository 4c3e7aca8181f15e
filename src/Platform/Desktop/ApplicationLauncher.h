#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

// Opens a file with a particular installed application, or with the desktop's default
// application for its type, and says whether that really happened. An application is named by
// its desktop entry ids ("org.example.App.desktop", looked up in the XDG application folders) or
// found at a fixed program path.
class ApplicationLauncher
{
public:
    virtual ~ApplicationLauncher() = default;

    // The first of `desktopIds` that is installed (its entry's path), else `fallbackProgram` when
    // that is an executable file, else nothing.
    virtual std::optional<QString> findApplication(const QStringList &desktopIds,
                                                   const QString &fallbackProgram) const = 0;
    // Starts `application` (a desktop entry's path or a program) on `file`; true when it started.
    virtual QCoro::Task<bool> openWith(QString application, QString file) = 0;
    // Hands `file` to the desktop's opener (xdg-open); true when it found an application and
    // started it, false when nothing takes the file's type.
    virtual QCoro::Task<bool> openWithDefault(QString file) = 0;

    static ApplicationLauncher &shared();
    // Tests install their own launcher; nullptr restores the desktop's.
    static void setShared(ApplicationLauncher *launcher);
};

// The real desktop: entries from the XDG application folders, their Exec lines, and xdg-open.
class DesktopApplicationLauncher : public ApplicationLauncher
{
public:
    std::optional<QString> findApplication(const QStringList &desktopIds,
                                           const QString &fallbackProgram) const override;
    QCoro::Task<bool> openWith(QString application, QString file) override;
    QCoro::Task<bool> openWithDefault(QString file) override;

    // The program and arguments of an entry's Exec line for `file`, with the line's quoting and
    // field codes resolved (%f/%F/%u/%U take the file; the file is appended when the line takes
    // none). Empty when the line is empty or badly quoted.
    static QStringList commandFor(const QString &execLine, const QString &file);
    // The Exec value of the [Desktop Entry] group of an entry's text, with its escapes resolved.
    static QString execLine(const QByteArray &entryText);
};
