#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// The rules of the island's growing text field (AskGrowingField.qml), around the QML text editor
// it is given:
//  - height: the text area is 12 points lower than the capsule and never planned below 20; it
//    grows with the text up to its maximum and then scrolls; a single short line is centred by a
//    top inset. The capsule height is reported whenever it moves by more than half a point;
//  - keys: Return submits (unless an input method is composing), Shift-Return breaks the line,
//    paste inserts the clipboard's plain text only;
//  - text: the owner's text is copied into the editor only when the two differ, keeping the
//    selection inside the new text; what the user types is reported through edited(); when the
//    owner raises caretEndGeneration the caret goes after the last character;
//  - focus: while the owner prefers it, the field takes the keyboard focus at once, and again
//    80 and 220 ms later when the owner raised focusGeneration (which takes it even from another
//    text control); whenever its window becomes active it takes the focus back unless another
//    text control of the window holds it. A disabled field never takes the focus.
// A disabled field disables its editor (no typing, selecting or focus) rather than making it
// read-only: an editor that becomes editable asks the desktop's clipboard what it holds (under X11
// a round trip to the clipboard's owner, and the first time every image format plugin loaded).
// Made from QML, it leaves the editor alone until the component's bindings have settled: a field
// that is disabled for a moment while they settle would otherwise disable its editor and enable
// it again.
class AskGrowingFieldController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(QQuickItem *editor READ editor WRITE setEditor NOTIFY editorChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(double minHeight READ minHeight WRITE setMinHeight NOTIFY boundsChanged)
    Q_PROPERTY(double maxHeight READ maxHeight WRITE setMaxHeight NOTIFY boundsChanged)
    Q_PROPERTY(bool editable READ editable WRITE setEditable NOTIFY editableChanged)
    Q_PROPERTY(bool preferFocus READ preferFocus WRITE setPreferFocus NOTIFY preferFocusChanged)
    Q_PROPERTY(int focusGeneration READ focusGeneration WRITE setFocusGeneration NOTIFY
                   focusGenerationChanged)
    Q_PROPERTY(int caretEndGeneration READ caretEndGeneration WRITE setCaretEndGeneration NOTIFY
                   caretEndGenerationChanged)

    Q_PROPERTY(double textAreaMinHeight READ textAreaMinHeight NOTIFY boundsChanged)
    Q_PROPERTY(double textAreaMaxHeight READ textAreaMaxHeight NOTIFY boundsChanged)
    Q_PROPERTY(double textAreaHeight READ textAreaHeight NOTIFY heightChanged)
    Q_PROPERTY(double topInset READ topInset NOTIFY heightChanged)
    Q_PROPERTY(bool scrollerVisible READ scrollerVisible NOTIFY heightChanged)
    Q_PROPERTY(bool placeholderVisible READ placeholderVisible NOTIFY placeholderVisibleChanged)

public:
    static constexpr double capsulePadding = 12;
    static constexpr double textAreaFloor = 20;
    static constexpr double heightTolerance = 0.5;
    // the height of a text that cannot be measured
    static constexpr double unmeasuredHeight = 16;

    // The text area for a measured text height: its height, the top inset that centres a short
    // line and whether it scrolls.
    struct TextArea
    {
        double height = 0;
        double topInset = 0;
        bool scrolls = false;

        friend bool operator==(const TextArea &, const TextArea &) = default;
    };
    static TextArea textArea(double usedHeight, double minHeight, double maxHeight);

    explicit AskGrowingFieldController(QObject *parent = nullptr);
    ~AskGrowingFieldController() override;

    QQuickItem *editor() const { return m_editor; }
    void setEditor(QQuickItem *editor);
    QString text() const { return m_text; }
    void setText(const QString &text);
    double minHeight() const { return m_minHeight; }
    void setMinHeight(double height);
    double maxHeight() const { return m_maxHeight; }
    void setMaxHeight(double height);
    bool editable() const { return m_editable; }
    void setEditable(bool editable);
    bool preferFocus() const { return m_preferFocus; }
    void setPreferFocus(bool prefer);
    int focusGeneration() const { return m_focusGeneration; }
    void setFocusGeneration(int generation);
    int caretEndGeneration() const { return m_caretEndGeneration; }
    void setCaretEndGeneration(int generation);

    double textAreaMinHeight() const;
    double textAreaMaxHeight() const;
    double textAreaHeight() const { return m_area.height; }
    double topInset() const { return m_area.topInset; }
    bool scrollerVisible() const { return m_area.scrolls; }
    bool placeholderVisible() const;

    // Whether a text control of `window` other than `excluded` has the keyboard focus.
    static bool anotherEditableHasFocus(QQuickWindow *window, const QQuickItem *excluded);

    void applyPreferFocus(bool force);

    bool eventFilter(QObject *watched, QEvent *event) override;

    void classBegin() override;
    void componentComplete() override;

public Q_SLOTS:
    // Re-measures the editor's text and reports a changed capsule height.
    void recomputeHeight();

Q_SIGNALS:
    void editorChanged();
    void textChanged();
    void boundsChanged();
    void editableChanged();
    void preferFocusChanged();
    void focusGenerationChanged();
    void caretEndGenerationChanged();
    void heightChanged();
    void placeholderVisibleChanged();

    // the user changed the text
    void edited(const QString &text);
    void submitted();
    void capsuleHeightReported(double height);

private Q_SLOTS:
    void editorTextChanged();
    void editorComposingChanged();

private:
    void update();
    void syncEditorText();
    void setPlaceholderVisible(bool visible);
    void focusAttempt(bool force);
    void watchWindow(QQuickWindow *window);
    void insertPlainText(const QString &text);
    QString editorText() const;

    QPointer<QQuickItem> m_editor;
    QString m_text;
    double m_minHeight = 40;
    double m_maxHeight = 140;
    bool m_editable = true;
    bool m_preferFocus = false;
    int m_focusGeneration = 0;

    TextArea m_area {28, 0, false};
    double m_lastReported = -1;
    int m_lastFocusGeneration = -1;
    int m_caretEndGeneration = 0;
    int m_lastCaretEndGeneration = 0;
    bool m_placeholderVisible = true;
    // false while QML makes the controller and sets its bindings
    bool m_complete = true;
    bool m_syncing = false; // the editor's text is being set from the owner's
    QMetaObject::Connection m_windowActive;
};
