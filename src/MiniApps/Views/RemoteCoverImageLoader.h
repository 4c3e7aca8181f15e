#pragma once

#include <QImage>
#include <QObject>
#include <QQmlParserStatus>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The artwork of an app's media activity, from the address its page gave (ActivityArtwork):
// loading, the image, or failed (the view then shows the activity's symbol). A new app or
// address starts over; the one before is dropped. A row drawn again shows a cover fetched before
// at once.
class RemoteCoverImageLoader : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(QString appId READ appId WRITE setAppId NOTIFY urlChanged)
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QImage image READ image NOTIFY statusChanged)

public:
    enum class Status { Loading, Ready, Failed };
    Q_ENUM(Status)

    explicit RemoteCoverImageLoader(QObject *parent = nullptr);
    ~RemoteCoverImageLoader() override;

    QString appId() const { return m_appId; }
    void setAppId(const QString &appId);
    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);
    Status status() const { return m_status; }
    QImage image() const { return m_image; }

    // Made by QML: the app and the address are both set before the first load.
    void classBegin() override { m_ready = false; }
    void componentComplete() override;

Q_SIGNALS:
    void urlChanged();
    void statusChanged();

private:
    void load();
    void finish(Status status, const QImage &image = QImage());

    QString m_appId;
    QUrl m_url;
    bool m_ready = true;
    Status m_status = Status::Loading;
    QImage m_image;
    quint64 m_generation = 0;
};
