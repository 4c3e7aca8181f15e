#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class MiniAppWebEngine;
class QQmlComponent;
class QQmlContext;
class QQmlEngine;
class QQuickItem;

// Does ahead, one piece a call, what the first app's view would otherwise do in the turn that
// shows it: the mini-app screen's component and the page view's are compiled in the background
// (together: the screen's brings in most of what the view's needs); then a blank page view of the
// program's profile is made in the island's window and left to load an empty document (the engine
// readies the profile's storage, its first page, its renderer and the drawing of its first view),
// and is then kept hidden for the first app's page to take (takeBlankView): that page's open then
// makes no web view of its own, whose making and start hold the island's thread for frames.
// Each piece takes a turn of its own; a piece that finishes later (a compile, the blank load) is
// waited for by the next call. The compiled components stay with the island's QML engine, which
// makes the screen and the page's view from them.
//
// The blank view holds nothing of any app: an empty document that may not go anywhere, no object
// on its channel, the settings every page's view has. It is handed over once, before any app's
// page used it; a view an app's page had is never handed on.
class MiniAppViewPreparation : public QObject
{
    Q_OBJECT

public:
    // Calls spent waiting for the blank page before it is dropped anyway (a page that never
    // reports its end must not hold the first app back).
    static constexpr int blankLoadPatience = 50;

    MiniAppViewPreparation(MiniAppWebEngine &engine, QUrl screenUrl, QUrl viewUrl,
                           QObject *parent = nullptr);
    ~MiniAppViewPreparation() override;

    // One piece in the QML engine and window of `place` (an item of the island's view); whether
    // any is left. Without `blankView` (an app waits: its own view does the engine's first-view
    // work sooner than a blank one would load) the blank view is left out, or dropped when made.
    bool step(QQuickItem *place, bool blankView);
    bool isDone() const { return m_piece == Piece::Done; }

    // The blank view, loaded and kept, with the context its handlers run in, for a page of the
    // QML engine `qml` to take as its own: out of any window, hidden, its handlers reaching no
    // page until the taker sets its `page`. Nothing while there is none (not made, still loading,
    // taken, or made in another engine).
    struct BlankView
    {
        QQuickItem *view = nullptr;
        QQmlContext *context = nullptr;
    };
    BlankView takeBlankView(QQmlEngine &qml);

private:
    enum class Piece { Components, BlankView, KeepBlankView, DropBlankView, Done };

    // Starts both compiles in the background; whether both are over.
    bool compile(QQuickItem *place);
    void makeBlankView(QQuickItem *place);

    MiniAppWebEngine &m_engine;
    QUrl m_screenUrl;
    QUrl m_viewUrl;
    Piece m_piece = Piece::Components;
    std::unique_ptr<QQmlComponent> m_screen;
    std::unique_ptr<QQmlComponent> m_view;
    QPointer<QObject> m_blankPage;
    QPointer<QQuickItem> m_blankView;
    QPointer<QQmlContext> m_blankContext;
    bool m_blankKept = false;
    int m_waited = 0;
};
