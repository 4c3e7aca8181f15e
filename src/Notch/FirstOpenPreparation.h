#pragma once

#include <QObject>
#include <QPointer>

class QQuickItem;
class QQuickWindow;

// Loads, while the island is still closed, what its first open would otherwise load in the middle
// of that open: once the panel has shown its first frame and the event loop has a quiet turn, the
// screens' components (the root view loads them in the background; the first frame waited for
// none of them), the island's fonts (the closed island draws no text, so nothing has read the
// font configuration yet) with the glyphs of their common characters, then the screens the first
// open shows, made once by the island's root view and dropped again. The first open then costs
// what later ones do.
class FirstOpenPreparation : public QObject
{
    Q_OBJECT

public:
    FirstOpenPreparation(QQuickWindow *panel, QQuickItem *rootView, QObject *parent = nullptr);

    bool isDone() const { return m_done; }

Q_SIGNALS:
    // just before the screens' components start to load
    void screensAboutToLoad();
    void done();

private Q_SLOTS:
    void rehearsed();

private:
    void prepare();

    QPointer<QQuickWindow> m_panel;
    QPointer<QQuickItem> m_rootView;
    QMetaObject::Connection m_firstFrame;
    bool m_done = false;
};
