#pragma once

#include <QImage>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The artwork of a media activity, fetched from its page's address (ActivityArtwork): loading,
// the image, or failed (the view then shows the activity's symbol). A new address starts over;
// the one before is dropped. A row drawn again shows a cover fetched before at once.
class RemoteCoverImageLoader : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QImage image READ image NOTIFY statusChanged)

public:
    enum class Status { Loading, Ready, Failed };
    Q_ENUM(Status)

    explicit RemoteCoverImageLoader(QObject *parent = nullptr);
    ~RemoteCoverImageLoader() override;

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);
    Status status() const { return m_status; }
    QImage image() const { return m_image; }

Q_SIGNALS:
    void urlChanged();
    void statusChanged();

private:
    void load();
    void finish(Status status, const QImage &image = QImage());

    QUrl m_url;
    Status m_status = Status::Loading;
    QImage m_image;
    quint64 m_generation = 0;
};
