#pragma once

#include <QString>
#include <QStringList>

// The documents the gateway hands the desktop assistant so it can write mini-apps for Brimlet:
// the package and bridge reference (MiniApp_Spec.md) and the design tokens and layouts the
// example apps use (MiniApp_Design_System.md), built into the program as resources.
class MiniAppAuthoringDocs
{
public:
    MiniAppAuthoringDocs() = delete;

    static const QStringList &resourcePaths();
    // What is answered when no document can be read.
    static const QString &builtInText();

    // The documents at `paths` that exist and read as UTF-8, in order, each path read once,
    // joined by a blank line, "---" and a blank line; the built-in text when none can be read.
    static QString markdown(const QStringList &paths = resourcePaths());
};
