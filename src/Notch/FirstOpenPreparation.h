#pragma once

#include <QObject>
#include <QPointer>

class QQuickWindow;

// Loads, while the island is still closed, what its first open would otherwise load in the middle
// of that open: once the panel has shown its first frame and the event loop has a quiet turn, the
// island's fonts (the closed island draws no text, so nothing has read the font configuration
// yet) with the glyphs of their common characters. The first open then costs what later ones do.
class FirstOpenPreparation : public QObject
{
    Q_OBJECT

public:
    explicit FirstOpenPreparation(QQuickWindow *panel, QObject *parent = nullptr);

    bool isDone() const { return m_done; }

Q_SIGNALS:
    void done();

private:
    void prepare();

    QPointer<QQuickWindow> m_panel;
    QMetaObject::Connection m_firstFrame;
    bool m_done = false;
};
