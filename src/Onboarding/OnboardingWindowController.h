#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QQuickWindow;

// The first-run window ("Brimlet", 560 × 720, white). Showing it closes the island; closing it
// records that onboarding was seen ("onboarding.completed.v1").
class OnboardingWindowController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString hotkeyText READ hotkeyText CONSTANT)

public:
    static inline const QString Identifier = QStringLiteral("brimlet.onboarding");
    static inline const QString CompletedKey = QStringLiteral("onboarding.completed.v1");

    OnboardingWindowController();
    ~OnboardingWindowController() override;

    // Replaces a window shown earlier with a new one; `onOpenSettings` runs when the user asks
    // for the settings from it.
    void present(std::function<void()> onOpenSettings);
    QQuickWindow *window() const;

    QString hotkeyText() const;
    Q_INVOKABLE void openSettings();

private:
    std::function<void()> m_onOpenSettings;
    QPointer<QQuickWindow> m_window;
};
