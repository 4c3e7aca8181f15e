#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// A fade drawn as a cover. Content at an opacity of `fade` over plain black looks exactly like
// the content drawn whole with black at 1 - `fade` laid over it, and the second is far cheaper
// where the window is drawn without a graphics processor: there, text under an opacity leaves
// the painter's fast path and is blended a glyph at a time, each glyph handed to other threads
// (some fifty times the cost of the same text drawn whole). So, where what lies beneath the
// content is black (`overBlack`), the view draws the content at drawnOpacity and a black cover
// over it at coverOpacity; elsewhere the content simply fades and no cover is drawn. Content
// faded out altogether is not drawn at all.
class FadeCover : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(double fade READ fade WRITE setFade NOTIFY changed)
    Q_PROPERTY(bool overBlack READ overBlack WRITE setOverBlack NOTIFY changed)
    Q_PROPERTY(double drawnOpacity READ drawnOpacity NOTIFY changed)
    Q_PROPERTY(double coverOpacity READ coverOpacity NOTIFY changed)

public:
    using QObject::QObject;

    // content this faint cannot be seen, and nor can a cover this thin (under half a step of a
    // colour channel)
    static constexpr double unseen = 1.0 / 512;

    // the opacity content over black is drawn at, and that of the black cover laid over it
    static double drawnOpacity(double fade, bool overBlack);
    static double coverOpacity(double fade, bool overBlack);

    double fade() const { return m_fade; }
    void setFade(double fade);
    bool overBlack() const { return m_overBlack; }
    void setOverBlack(bool overBlack);
    double drawnOpacity() const { return drawnOpacity(m_fade, m_overBlack); }
    double coverOpacity() const { return coverOpacity(m_fade, m_overBlack); }

Q_SIGNALS:
    void changed();

private:
    double m_fade = 1;
    bool m_overBlack = false;
};
