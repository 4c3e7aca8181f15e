#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class NotchViewModel;

// The rules of the row that holds the growing field between the microphone and the send button:
// the ask home's field, or (`followUp`) the answer screen's follow-up field. Both edit the
// island's AskDraft, which they bind to, and report their height into askFieldHeight. The ask
// home is also made ahead, hidden, while an answer is shown: its row tells the island nothing
// (its height, that it is shown) until the island presents the ask home again, and then what it
// has laid out meanwhile.
class AskInputRowModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(NotchViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(bool followUp READ followUp WRITE setFollowUp NOTIFY changed)

    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(bool fieldDisabled READ fieldDisabled NOTIFY changed)
    Q_PROPERTY(double minHeight READ minHeight NOTIFY changed)
    Q_PROPERTY(double maxHeight READ maxHeight CONSTANT)
    Q_PROPERTY(double rowHeight READ rowHeight NOTIFY changed)
    Q_PROPERTY(double fieldHeight READ fieldHeight NOTIFY changed)
    Q_PROPERTY(bool bottomAligned READ bottomAligned NOTIFY changed)
    Q_PROPERTY(double buttonBottomPadding READ buttonBottomPadding NOTIFY changed)
    Q_PROPERTY(double rowOpacity READ rowOpacity NOTIFY changed)
    Q_PROPERTY(int focusGeneration READ focusGeneration NOTIFY changed)

    Q_PROPERTY(QString micIcon READ micIcon NOTIFY changed)
    Q_PROPERTY(bool micRecording READ micRecording NOTIFY changed)
    Q_PROPERTY(bool micEnabled READ micEnabled NOTIFY changed)
    Q_PROPERTY(QString micTooltip READ micTooltip NOTIFY changed)
    Q_PROPERTY(QColor sendColor READ sendColor NOTIFY changed)

public:
    static constexpr double maxFieldHeight = 140;
    static constexpr double capsulePadding = 12;
    static constexpr double fieldFloor = 20;

    explicit AskInputRowModel(QObject *parent = nullptr);

    NotchViewModel *viewModel() const { return m_vm; }
    void setViewModel(NotchViewModel *vm);
    bool followUp() const { return m_followUp; }
    void setFollowUp(bool followUp);

    bool canSubmit() const;
    QString placeholder() const;
    bool fieldDisabled() const;
    double minHeight() const { return m_followUp ? 36 : 40; }
    double maxHeight() const { return maxFieldHeight; }
    double rowHeight() const;
    double fieldHeight() const;
    bool bottomAligned() const;
    double buttonBottomPadding() const;
    double rowOpacity() const;
    int focusGeneration() const;

    QString micIcon() const;
    bool micRecording() const;
    bool micEnabled() const;
    QString micTooltip() const;
    QColor sendColor() const;

    Q_INVOKABLE void toggleVoice();
    Q_INVOKABLE void reportCapsuleHeight(double height);
    // The ask home is shown: its field is at least one line high.
    Q_INVOKABLE void shown();
    // Whether the row's height and showing reach the island: the follow-up row's always, the ask
    // home's while the island presents or is in the ask home.
    bool speaksForIsland() const;

Q_SIGNALS:
    void viewModelChanged();
    void changed();

private:
    double fieldCapsule() const;
    // The views hear of a change only when one of the row's values changed.
    void refresh();
    QVariantList values() const;

    void tellIsland();

    QPointer<NotchViewModel> m_vm;
    bool m_followUp = false;
    QVariantList m_values;
    // what the row has to tell the island once it speaks for it
    bool m_speaks = false;
    double m_capsuleHeight = 0;
    bool m_shownPending = false;
};
