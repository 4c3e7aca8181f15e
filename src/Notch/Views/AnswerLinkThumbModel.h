#pragma once

#include "Notch/Controller/NotchViewModel.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The rules of the link thumbnail beside an answer (AnswerLinkThumb.qml), from the preview state
// the controller publishes: an empty plate while loading (and for "none" and "reserved"), the
// page's image once ready, a photo symbol when no image could be had; when it takes clicks, its
// tooltip, and how a new state animates in.
class AnswerLinkThumbModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AnswerLinkPreview::LinkPreviewKind kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(QUrl page READ page WRITE setPage NOTIFY changed)
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY changed)
    Q_PROPERTY(bool fadesIn READ fadesIn WRITE setFadesIn NOTIFY changed)

    Q_PROPERTY(bool showsImage READ showsImage NOTIFY changed)
    Q_PROPERTY(bool showsPhoto READ showsPhoto NOTIFY changed)
    Q_PROPERTY(bool clickable READ clickable NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)
    Q_PROPERTY(QString stateKey READ stateKey NOTIFY changed)
    Q_PROPERTY(int fadeDuration READ fadeDuration NOTIFY changed)

public:
    using Kind = AnswerLinkPreview::LinkPreviewKind;
    static constexpr int fadeInMs = 350;

    explicit AnswerLinkThumbModel(QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    QUrl page() const { return m_page; }
    void setPage(const QUrl &page);
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    bool fadesIn() const { return m_fadesIn; }
    void setFadesIn(bool fadesIn);

    bool showsImage() const { return m_kind == Kind::Ready; }
    bool showsPhoto() const { return m_kind == Kind::Fallback; }
    bool clickable() const;
    QString tooltip() const;
    QString stateKey() const;
    int fadeDuration() const;

Q_SIGNALS:
    void changed();

private:
    Kind m_kind = Kind::None;
    QUrl m_page;
    QImage m_image;
    bool m_fadesIn = false;
};
