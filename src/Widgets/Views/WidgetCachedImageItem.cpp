/*
 * Loads a remote picture in a coroutine and paints it once it is decoded. Component completion, or
 * a later URL change, calls restart, which cancels the running load, raises m_run and starts load
 * with that number; load hands its outcome to finish. A coroutine can resume after a newer load
 * has begun or the item is gone, so load checks for both after each wait before it touches the
 * item.
 */
#include "WidgetCachedImageItem.h"

#include "WidgetCardServices.h"
#include "Widgets/WidgetHTTP.h"
#include "Widgets/WidgetMediaCache.h"

#include <QCoroFuture>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QtConcurrent>
#include <algorithm>

namespace {

constexpr double PlaceholderScale = 0.28;

QImage decode(const QByteArray &bytes)
{
    QImage image;
    image.loadFromData(bytes);
    return image;
}

} // namespace

WidgetCachedImageItem::WidgetCachedImageItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

WidgetCachedImageItem::~WidgetCachedImageItem()
{
    if (m_cancel)
        m_cancel->cancel();
}

// Until the component is complete the URL is only stored, so setting properties during creation
// starts no load; componentComplete then starts a single one.
void WidgetCachedImageItem::setUrl(const QUrl &url)
{
    if (m_url == url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    if (isComponentComplete())
        restart();
}

void WidgetCachedImageItem::setContentMode(ContentMode mode)
{
    if (m_contentMode == mode)
        return;
    m_contentMode = mode;
    Q_EMIT lookChanged();
    update();
}

void WidgetCachedImageItem::setCornerRadius(double radius)
{
    if (m_cornerRadius == radius)
        return;
    m_cornerRadius = radius;
    Q_EMIT lookChanged();
    update();
}

void WidgetCachedImageItem::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    restart();
}

// The cache lookup and the decoding do not receive the cancel token, so cancelling alone cannot
// stop them; the raised run number is what makes their late results void. An empty URL raises it
// too, which keeps an older picture from appearing after the URL was cleared.
void WidgetCachedImageItem::restart()
{
    if (m_cancel)
        m_cancel->cancel();
    m_cancel.reset();
    const quint64 run = ++m_run;
    m_image = QImage();
    if (m_url.isEmpty()) {
        finish(run, Failed);
        return;
    }
    if (m_status != Loading) {
        m_status = Loading;
        Q_EMIT statusChanged();
    }
    update();
    m_cancel = CancelToken();
    load(m_url, run, *m_cancel);
}

// The arguments are taken by value because the coroutine goes on after restart has returned, when
// m_url and m_cancel may already hold something else.
QCoro::Task<> WidgetCachedImageItem::load(QUrl url, quint64 run, CancelToken cancel)
{
    QPointer<WidgetCachedImageItem> self(this);
    const WidgetCardServices::Media media = WidgetCardServices::media();
    if (!media.cache || !media.http) {
        finish(run, Failed);
        co_return;
    }
    std::optional<QByteArray> bytes = co_await media.cache->data(url);
    // The pointer must be tested first: m_run belongs to the item and cannot be read once that is
    // destroyed.
    if (!self || run != m_run)
        co_return;
    const bool fromCache = bytes.has_value();
    if (!bytes) {
        WidgetResult<QByteArray> fetched = co_await media.http->fetch(url, cancel);
        if (!self || run != m_run)
            co_return;
        if (!fetched) {
            finish(run, Failed);
            co_return;
        }
        bytes = std::move(fetched).value();
    }
    const QByteArray data = *bytes;
    QImage image = co_await QtConcurrent::run(decode, data);
    if (!self || run != m_run)
        co_return;
    if (image.isNull()) {
        finish(run, Failed);
        co_return;
    }
    // only bytes that really are a picture are worth keeping
    if (!fromCache)
        media.cache->store(data, url);
    finish(run, Loaded, std::move(image));
}

void WidgetCachedImageItem::finish(quint64 run, Status status, QImage image)
{
    if (run != m_run)
        return;
    m_image = std::move(image);
    if (m_status != status) {
        m_status = status;
        Q_EMIT statusChanged();
    }
    update();
}

// A 200 by 100 picture in a 100 by 100 box gives 100 by 50 at (0, 25) for Fit, and 200 by 100 at
// (-50, 0) for Fill. An empty picture or box gives an empty rectangle, which avoids scaling from a
// zero side.
QRectF WidgetCachedImageItem::targetRect(QSizeF imageSize, QSizeF box, ContentMode mode)
{
    if (imageSize.isEmpty() || box.isEmpty())
        return {};
    const QSizeF scaled = imageSize.scaled(
        box, mode == Fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    return QRectF(QPointF((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2),
                  scaled);
}

double WidgetCachedImageItem::placeholderPointSize(double width, double height, bool fillWidth)
{
    const double basis = fillWidth ? height : width;
    // For 40 by 100 this gives 0.28 * 40 = 11.2; with fillWidth the width is ignored and it gives
    // 28.
    return PlaceholderScale * std::min(basis, height);
}

void WidgetCachedImageItem::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QSizeF box = size();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (m_cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(QPointF(0, 0), box), m_cornerRadius, m_cornerRadius);
        painter->setClipPath(clip);
    } else {
        // Square corners still need a clip, because a Fill picture can reach beyond the box.
        painter->setClipRect(QRectF(QPointF(0, 0), box));
    }
    painter->drawImage(targetRect(m_image.size(), box, m_contentMode), m_image);
}
