/*
 * Decodes the card once in setCard() and lets the getters read the result; a card that is not a
 * readable image card leaves them empty. download() marks a save as running and starts save(),
 * which waits for the downloader and then sets the note. The mark stays for the whole wait, so one
 * save runs at a time, and a new card does not stop it.
 */
#include "ImageCardController.h"

#include "WidgetCardTexts.h"

#include "Widgets/Payloads/WidgetCardModel.h"
#include "Widgets/WidgetImageDownloader.h"

#include <QPointer>

ImageCardController::ImageCardController(QObject *parent)
    : QObject(parent)
{
}

void ImageCardController::setCard(const QJsonObject &card)
{
    if (card == m_card)
        return;
    m_card = card;
    const std::optional<WidgetCardModel> model = WidgetCardModel::fromJson(card);
    const ImagePayload *payload = model ? model->as<ImagePayload>() : nullptr;
    m_payload = payload ? std::optional(*payload) : std::nullopt;
    Q_EMIT cardChanged();
}

QUrl ImageCardController::imageURL() const
{
    return m_payload ? m_payload->imageURL : QUrl();
}

QString ImageCardController::displayTitle() const
{
    return m_payload ? WidgetCardTexts::imageDisplayTitle(m_payload->title) : QString();
}

QString ImageCardController::creditLine() const
{
    return m_payload ? m_payload->creditLine() : QString();
}

bool ImageCardController::showsSave() const
{
    return m_payload && m_payload->downloadURL.has_value();
}

void ImageCardController::download()
{
    if (!showsSave() || m_downloading)
        return;
    m_downloading = true;
    m_note.reset();
    Q_EMIT downloadChanged();
    save(*m_payload->downloadURL, m_payload->suggestedDownloadName());
}

// The arguments are taken by value, so they stay valid when setCard() replaces the payload during
// the wait.
QCoro::Task<> ImageCardController::save(QUrl url, QString suggestedName)
{
    QPointer<ImageCardController> self(this);
    const WidgetResult<QString> written
        = co_await WidgetImageDownloader::saveToDownloads(url, suggestedName);
    if (!self)
        co_return;
    m_note = written ? u"Saved to Downloads"_qs : u"Download failed"_qs;
    m_downloading = false;
    Q_EMIT downloadChanged();
    if (written)
        Q_EMIT saved(written.value());
}
