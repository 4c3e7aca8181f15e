/*
 * Derives the thumbnail's clickability, tooltip, state key and fade from four stored inputs on
 * each read, caching no result. Setters return early on an equal value, so changed(), the one
 * signal behind all the properties, is sent only when an input differs.
 */
#include "AnswerLinkThumbModel.h"

AnswerLinkThumbModel::AnswerLinkThumbModel(QObject *parent)
    : QObject(parent)
{
}

void AnswerLinkThumbModel::setKind(Kind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    Q_EMIT changed();
}

void AnswerLinkThumbModel::setPage(const QUrl &page)
{
    if (m_page == page)
        return;
    m_page = page;
    Q_EMIT changed();
}

void AnswerLinkThumbModel::setImage(const QImage &image)
{
    if (m_image == image)
        return;
    m_image = image;
    Q_EMIT changed();
}

void AnswerLinkThumbModel::setFadesIn(bool fadesIn)
{
    if (m_fadesIn == fadesIn)
        return;
    m_fadesIn = fadesIn;
    Q_EMIT changed();
}

bool AnswerLinkThumbModel::clickable() const
{
    // A fallback needs a page to take clicks; Ready takes them even without one.
    return m_kind == Kind::Ready || (m_kind == Kind::Fallback && !m_page.isEmpty());
}

QString AnswerLinkThumbModel::tooltip() const
{
    const QString host = m_page.host();
    switch (m_kind) {
    case Kind::Ready:
        return host.isEmpty() ? m_page.toString(QUrl::FullyEncoded) : host;
    case Kind::Fallback:
        return host.isEmpty() ? QStringLiteral("No preview image") : host;
    default:
        return {};
    }
}

QString AnswerLinkThumbModel::stateKey() const
{
    const QString page = m_page.toString(QUrl::FullyEncoded);
    switch (m_kind) {
    case Kind::Loading:
        return QStringLiteral("loading:") + page;
    case Kind::Ready:
        // Both values go into one arg() call: in a chained one, the "%2" of an escape such as
        // "%2F" in the page would be replaced too. The image is not part of the key.
        return QStringLiteral("ready:%1:%2")
            .arg(page, m_fadesIn ? QStringLiteral("true") : QStringLiteral("false"));
    case Kind::Fallback:
        return QStringLiteral("fallback:") + page;
    case Kind::None:
        return QStringLiteral("none");
    case Kind::Reserved:
        return QStringLiteral("reserved");
    }
    return {};
}

int AnswerLinkThumbModel::fadeDuration() const
{
    return m_kind == Kind::Ready && m_fadesIn ? fadeInMs : 0;
}
