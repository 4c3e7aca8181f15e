#pragma once

#include "OnboardingStep.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class GlobalHotkey;

// The onboarding's pages and buttons: which page shows, what its headline and buttons say, and
// how the user moves through them. The last page's button and "Skip" end the onboarding; both
// count it as completed ("onboarding.completed.v1") before the window goes.
//
// The pages that name the hot key name the keys that really open the island. When the desktop
// kept those keys (Alt+Space is the window menu on some desktops), when no keys are set, or
// when this desktop gives no hot keys at all, they say so instead and, where keys can be
// chosen, offer the General settings' recorder.
class OnboardingFlowModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The onboarding window's controller makes the flow.")

    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(int pageCount READ pageCount CONSTANT)
    Q_PROPERTY(QString stepId READ stepId NOTIFY indexChanged)
    Q_PROPERTY(QString title READ title NOTIFY pageChanged)
    Q_PROPERTY(OnboardingIllustration::Kind illustration READ illustration NOTIFY indexChanged)
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY indexChanged)
    Q_PROPERTY(bool showsBack READ showsBack NOTIFY indexChanged)
    Q_PROPERTY(bool showsSkip READ showsSkip NOTIFY indexChanged)
    Q_PROPERTY(QString dotsAccessibleName READ dotsAccessibleName NOTIFY indexChanged)
    // one per page: whether it is the page shown
    Q_PROPERTY(QList<bool> dots READ dots NOTIFY indexChanged)
    // below the card on a page that names the hot key while it does not work; else empty
    Q_PROPERTY(QString hotkeyNotice READ hotkeyNotice NOTIFY pageChanged)
    Q_PROPERTY(bool offersHotkeyRecorder READ offersHotkeyRecorder NOTIFY pageChanged)
    // the keys of the island scene's key hint, e.g. "Alt", "Space"
    Q_PROPERTY(QStringList keyHintKeys READ keyHintKeys NOTIFY pageChanged)

public:
    static inline const QString CompletedKey = QStringLiteral("onboarding.completed.v1");

    enum class HotkeyState {
        Works, // the keys are the island's
        Taken, // keys are set, but the desktop or another program kept them
        NoKeys, // the user chose no keys
        Unavailable, // this desktop gives programs no hot keys (Wayland, no X display)
    };
    Q_ENUM(HotkeyState)

    // Without a hot key service the pages speak of the default keys.
    explicit OnboardingFlowModel(GlobalHotkey *hotkey, QObject *parent = nullptr);

    // The page shown, 0-based: the index is kept within the pages.
    int index() const;
    void setIndex(int index);
    int pageCount() const;
    const OnboardingStep &step() const;
    QString stepId() const { return step().id; }
    QString title() const;
    OnboardingIllustrationKind illustration() const { return step().illustration; }
    QString primaryLabel() const { return step().primaryLabel; }
    bool showsBack() const { return index() >= 1; }
    bool showsSkip() const { return index() < 1; }
    QString dotsAccessibleName() const;
    QList<bool> dots() const;

    HotkeyState hotkeyState() const;
    QString hotkeyNotice() const;
    bool offersHotkeyRecorder() const;
    QStringList keyHintKeys() const;

    // The main button (Return): the next page, or on the last page the end of the onboarding
    // with the settings opening after it.
    Q_INVOKABLE void primaryAction();
    // "Back" (Left arrow): the page before, never before the first.
    Q_INVOKABLE void goBack();
    // Right arrow: the page after, never past the last and never ending the onboarding.
    Q_INVOKABLE void goForward();
    // "Skip", offered on the first page: ends the onboarding without opening the settings.
    Q_INVOKABLE void skip();
    // Ends the onboarding: records it as completed, then reports finished().
    Q_INVOKABLE void finish(bool openSettings);
    // The notice's button: the General settings, where the hot key is chosen.
    Q_INVOKABLE void chooseHotkey();

Q_SIGNALS:
    void indexChanged();
    // the headline or the hot-key notice may read differently
    void pageChanged();
    // The onboarding ended by the user's choice; it is already recorded as completed.
    void finished(bool openSettings);
    void hotkeySettingsRequested();

private:
    bool namesHotkey() const;
    QString keysText() const;

    QPointer<GlobalHotkey> m_hotkey;
    int m_index = 0;
};
