#pragma once

#include "Onboarding/Kit/DemoScene.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// The last page's scene: a small mock of the settings window on its Claude tab, whose key field
// shows a short placeholder, then the saved masked key with a glow and "Saved", the window
// swelling slightly; 2.5 s a turn.
class OnboardingSettingsDemoModel : public DemoScene
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool highlight READ highlight NOTIFY frameChanged)
    // the key-saved look as it comes and goes: 0 placeholder, 1 saved
    Q_PROPERTY(double highlightProgress READ highlightProgress NOTIFY frameChanged)
    Q_PROPERTY(QString keyText READ keyText NOTIFY frameChanged)

public:
    // The model vendor's thirteen-character key prefix.
    static inline const QString KeyPrefix = QStringLiteral("sk-ant-api03-");
    static constexpr int PlaceholderPrefixLength = 7;
    static constexpr int MaskLength = 8;

    explicit OnboardingSettingsDemoModel(QObject *parent = nullptr);

    bool highlight() const { return m_highlight; }
    double highlightProgress() const { return m_progress.shown(); }
    QString keyText() const;
    static QString keyText(bool highlight);

protected:
    std::vector<DemoStep> script() override;

private:
    void setHighlight(bool on);

    bool m_highlight = false;
    DemoValue m_progress {0};
};
