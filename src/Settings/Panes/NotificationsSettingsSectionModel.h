#pragma once

#include "Platform/Notifications/NotificationRequest.h"
#include "RefreshWhileShown.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class NotificationAccess;

// The Apps tab's "Notifications" section: whether Brimlet's reminders and mini-app alerts can be
// shown, as the notification service on the session bus answers, and the one action that helps:
// asking while nothing was decided, or the desktop's notification settings otherwise. It reads the
// status when it comes on screen and every 2 s while it is there, so a change made elsewhere shows
// without the user doing anything.
class NotificationsSettingsSectionModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings window makes the section's model.")

    Q_PROPERTY(QString header MEMBER m_header CONSTANT)
    Q_PROPERTY(QString headline READ headline NOTIFY statusChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY statusChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY statusChanged)
    Q_PROPERTY(bool showsButton READ showsButton NOTIFY statusChanged)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY buttonTitleChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)

public:
    using Status = NotificationAccessStatus;
    static constexpr std::chrono::milliseconds RefreshInterval {2000};

    // `access` may be null: nothing shows notifications in this run.
    explicit NotificationsSettingsSectionModel(NotificationAccess *access,
                                               QObject *parent = nullptr);

    Status status() const { return m_status; }
    QString headline() const;
    QString symbol() const;
    QString hint() const;
    bool showsButton() const { return m_status != Status::Allowed; }
    // "Opening…" while the button's action runs.
    QString buttonTitle() const;
    bool busy() const { return m_busy; }

    // The view tells when the section is on screen: it reads the status then, and keeps reading
    // it until the section goes.
    bool onScreen() const { return m_shown.onScreen(); }
    void setOnScreen(bool onScreen);

    Q_INVOKABLE void refresh();
    // Acts on the status read at the moment of the press, not on the one the title came from.
    Q_INVOKABLE void press();

Q_SIGNALS:
    void statusChanged();
    void buttonTitleChanged();
    void busyChanged();
    void onScreenChanged();
    // A read or the button's action came back (tests wait for it).
    void answered();

private:
    void setStatus(Status status);
    void setBusy(bool busy);

    NotificationAccess *m_access;
    Status m_status = Status::NotDetermined;
    bool m_busy = false;
    RefreshWhileShown m_shown {this, RefreshInterval, [this] { refresh(); }};
    const QString m_header = QStringLiteral("Notifications");
};
