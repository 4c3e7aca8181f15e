#pragma once

#include "LLM/CancelToken.h"

#include <QCoroTask>
#include <QImage>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

// A card's remote picture: the bytes come from the widget media cache, else from the network
// (and then go into the cache once they decode as a picture); decoding runs off the main
// thread. The picture is drawn scaled with its aspect kept, fitted or filling the item, inside
// a rounded clip. `status` tells the view whether to show the spinner (loading) or the
// placeholder (failed, also without a URL). A failed load is not retried until the URL changes.
class WidgetCachedImageItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(ContentMode contentMode READ contentMode WRITE setContentMode NOTIFY lookChanged)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY lookChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum ContentMode { Fit, Fill };
    Q_ENUM(ContentMode)
    enum Status { Loading, Loaded, Failed };
    Q_ENUM(Status)

    explicit WidgetCachedImageItem(QQuickItem *parent = nullptr);
    ~WidgetCachedImageItem() override;

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    Status status() const { return m_status; }
    QImage image() const { return m_image; }

    void paint(QPainter *painter) override;

    // Where a picture of `imageSize` is drawn in `box`: centred, fitted inside or covering it.
    static QRectF targetRect(QSizeF imageSize, QSizeF box, ContentMode mode);
    // The point size of the placeholder symbol: 0.28 of the smaller of the width basis (the
    // fixed width, or `size`; the height itself for a width-filling box) and the height.
    static double placeholderPointSize(double width, double height, bool fillWidth);
    Q_INVOKABLE double placeholderSize(double width, double height, bool fillWidth) const
    {
        return placeholderPointSize(width, height, fillWidth);
    }

Q_SIGNALS:
    void urlChanged();
    void lookChanged();
    void statusChanged();

protected:
    void componentComplete() override;

private:
    void restart();
    QCoro::Task<> load(QUrl url, quint64 run, CancelToken cancel);
    void finish(quint64 run, Status status, QImage image = {});

    QUrl m_url;
    ContentMode m_contentMode = Fill;
    double m_cornerRadius = 0;
    Status m_status = Loading;
    QImage m_image;
    quint64 m_run = 0;
    std::optional<CancelToken> m_cancel;
};
