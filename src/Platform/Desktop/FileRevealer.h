#pragma once

#include <QString>
#include <QStringList>

// Shows a file selected in the desktop's file manager, as after a download.
class FileRevealer
{
public:
    virtual ~FileRevealer() = default;

    // Hands the file over and returns at once; whether a window opened is not reported.
    virtual void reveal(const QString &path) = 0;

    static FileRevealer &shared();
    // Tests install their own revealer; nullptr restores the desktop one.
    static void setShared(FileRevealer *revealer);
};

// The freedesktop file-manager interface (org.freedesktop.FileManager1.ShowItems) on the
// session bus; when no file manager answers, the file's folder is opened instead.
class DesktopFileRevealer : public FileRevealer
{
public:
    void reveal(const QString &path) override;
};

// Remembers what it was asked to show, for tests.
class RecordingFileRevealer : public FileRevealer
{
public:
    void reveal(const QString &path) override { revealed.append(path); }

    QStringList revealed;
};
