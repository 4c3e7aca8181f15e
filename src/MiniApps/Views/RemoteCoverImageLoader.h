#pragma once

#include <QImage>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <chrono>

class QNetworkAccessManager;

// The artwork of a media activity, fetched from its page's address: loading, the image, or
// failed (the view then shows the activity's symbol). A new address starts over; the one before
// is dropped. Bodies already fetched are kept in memory for the run, so a row drawn again shows
// its cover without asking again.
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

    static inline const QByteArray UserAgent = QByteArrayLiteral("Brimlet/1.0");
    static constexpr std::chrono::milliseconds defaultTimeout {8000};
    static constexpr qint64 maxBytes = 8 * 1024 * 1024;
    // the memory the fetched bodies may take; the oldest go first past it
    static constexpr qint64 cacheBytes = 16 * 1024 * 1024;

    explicit RemoteCoverImageLoader(QObject *parent = nullptr);
    ~RemoteCoverImageLoader() override;

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);
    Status status() const { return m_status; }
    QImage image() const { return m_image; }

    // Tests wait less, and start without the bodies of other tests.
    static void setTimeoutForTesting(std::chrono::milliseconds timeout);
    static void clearCache();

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
