#pragma once

#include "Platform/Files/SettingsKeys.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQuickWindow;

// The first-run window ("Brimlet", 560 × 720, white). Showing it closes the island. Onboarding
// counts as seen ("onboarding.completed.v1") only when the user closes the window or finishes
// it; the program quitting while it is open (a log-out) leaves it to be shown at the next launch.
class OnboardingWindowController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application delegate makes the onboarding window's controller.")

    Q_PROPERTY(QString hotkeyText READ hotkeyText CONSTANT)

public:
    static inline const QString Identifier = QStringLiteral("brimlet.onboarding");
    static inline const QString CompletedKey = SettingsKeys::OnboardingCompleted;

    OnboardingWindowController();
    ~OnboardingWindowController() override;

    // Replaces a window shown earlier with a new one; `onOpenSettings` runs when the user asks
    // for the settings from it.
    void present(std::function<void()> onOpenSettings);
    QQuickWindow *window() const;
    // Takes the window away without counting onboarding as seen.
    void close();

    QString hotkeyText() const;
    // The window's last step: onboarding is seen, the window goes, and with `openSettings` the
    // settings follow shortly after it is gone.
    Q_INVOKABLE void finish(bool openSettings);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_onOpenSettings;
    QPointer<QQuickWindow> m_window;
};
