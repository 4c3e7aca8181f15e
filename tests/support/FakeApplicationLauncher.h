#pragma once

#include "Platform/Desktop/ApplicationLauncher.h"

#include <QHash>
#include <QList>
#include <QPair>

// A desktop for tests: knows the applications it is told about, starts nothing, and answers
// each open as it is told to. Records every open.
class FakeApplicationLauncher : public ApplicationLauncher
{
public:
    // desktop id → the entry's path
    QHash<QString, QString> installed;
    bool openWithSucceeds = true;
    bool defaultOpenerSucceeds = true;
    // (application or "default", file)
    QList<QPair<QString, QString>> opened;

    std::optional<QString> findApplication(const QStringList &desktopIds,
                                           const QString &fallbackProgram) const override
    {
        for (const QString &id : desktopIds) {
            if (installed.contains(id))
                return installed.value(id);
        }
        if (installed.contains(fallbackProgram))
            return fallbackProgram;
        return std::nullopt;
    }
    QCoro::Task<bool> openWith(QString application, QString file) override
    {
        opened.append({application, file});
        co_return openWithSucceeds;
    }
    QCoro::Task<bool> openWithDefault(QString file) override
    {
        opened.append({QStringLiteral("default"), file});
        co_return defaultOpenerSucceeds;
    }
};
