#pragma once

#include "Widgets/Payloads/ImagePayload.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The image card's texts and its "Save to Downloads": the save runs through the widget core's
// downloader (which shows the new file in the file manager) and leaves a note under the credit
// line, "Saved to Downloads" or "Download failed", until the next save starts.
class ImageCardController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QJsonObject card READ card WRITE setCard NOTIFY cardChanged)
    // the height of the picture area, the same on every image card
    Q_PROPERTY(double imageHeight READ imageHeight CONSTANT)
    Q_PROPERTY(QUrl imageURL READ imageURL NOTIFY cardChanged)
    Q_PROPERTY(QString displayTitle READ displayTitle NOTIFY cardChanged)
    Q_PROPERTY(QString creditLine READ creditLine NOTIFY cardChanged)
    Q_PROPERTY(bool showsSave READ showsSave NOTIFY cardChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadChanged)
    Q_PROPERTY(bool hasNote READ hasNote NOTIFY downloadChanged)
    Q_PROPERTY(QString downloadNote READ downloadNote NOTIFY downloadChanged)

public:
    static constexpr double ImageHeight = 148;

    explicit ImageCardController(QObject *parent = nullptr);

    QJsonObject card() const { return m_card; }
    void setCard(const QJsonObject &card);

    double imageHeight() const { return ImageHeight; }
    QUrl imageURL() const;
    QString displayTitle() const;
    QString creditLine() const;
    bool showsSave() const;
    bool downloading() const { return m_downloading; }
    bool hasNote() const { return m_note.has_value(); }
    QString downloadNote() const { return m_note.value_or(QString()); }

    Q_INVOKABLE void download();

Q_SIGNALS:
    void cardChanged();
    void downloadChanged();
    // the file a save wrote
    void saved(const QString &path);

private:
    QCoro::Task<> save(QUrl url, QString suggestedName);

    QJsonObject m_card;
    std::optional<ImagePayload> m_payload;
    bool m_downloading = false;
    std::optional<QString> m_note;
};
