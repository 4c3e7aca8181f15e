#pragma once

#include "Platform/Files/SettingsKeys.h"
#include "Settings/SettingsPane.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class OnboardingFlowModel;
class QQuickWindow;

// The first-run window ("brimlet.onboarding", "Brimlet", 560 × 720, white, centred on the
// screen): the onboarding's five pages with their demo scenes. Showing it, and bringing it
// forward later, closes the island.
//
// Onboarding counts as seen ("onboarding.completed.v1") when the user finishes or skips it, or
// closes the window (its close button, Esc). The program quitting while the window is open (a
// log-out) is not the user's choice: onboarding is then shown again at the next launch.
class OnboardingWindowController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application delegate makes the onboarding window's controller.")

public:
    static inline const QString Identifier = QStringLiteral("brimlet.onboarding");
    static inline const QString CompletedKey = SettingsKeys::OnboardingCompleted;

    // How the onboarding asks for the settings: the last page's "Open Settings" asks for the
    // Claude pane once the window is gone, the hot-key notice for the recorder of the General
    // pane at once.
    using OpenSettings = std::function<void(SettingsPane, SettingsControl)>;

    OnboardingWindowController();
    ~OnboardingWindowController() override;

    // Shows a new window on the first page, replacing one shown earlier (whose removal does not
    // count as the user closing it). `openSettings` replaces the earlier callback.
    void present(OpenSettings openSettings);
    QQuickWindow *window() const;
    OnboardingFlowModel *flow() const { return m_flow.get(); }
    // Takes the window away without counting onboarding as seen.
    void close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finished(bool openSettings);
    // Lets go of the window (hiding it unless it is closing anyway) and of its pages.
    void drop(bool hide);
    void windowBecameActive(bool active);

    OpenSettings m_openSettings;
    std::unique_ptr<OnboardingFlowModel> m_flow;
    QPointer<QQuickWindow> m_window;
};
