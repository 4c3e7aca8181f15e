#pragma once

#include "Platform/Notifications/NotificationBackend.h"
#include "Platform/Notifications/NotificationRequest.h"
#include "Platform/Time/Clock.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

// Receives what happens to the program's notifications: asked how one presents as it is shown,
// and told when the user clicks one or presses a button. `completion` is called once the answer
// was handled.
class NotificationCenterDelegate
{
public:
    virtual ~NotificationCenterDelegate() = default;
    virtual NotificationPresentation willPresent(const NotificationRequest &request) = 0;
    virtual void didReceive(const NotificationResponse &response, std::function<void()> completion)
        = 0;
};

// The program's notification centre. The desktop's notification service only shows notifications
// now, so the centre keeps the requests that fire later itself: in memory, timed on the Clock,
// and in an owner-only JSON file so they survive a restart. Requests whose time passed while the
// program was not running are delivered once when the centre starts (of the requests of one
// thread, only the latest). A request whose time comes while the service is absent or failing
// stays pending and is tried again; one the service has not answered yet stays in the file as
// pending, so a program stopped meanwhile shows it at its next start.
//
// It also keeps the list of delivered notifications (shown, not yet closed or answered), the
// categories whose buttons the notifications carry, and the delegate. Main thread.
class NotificationCenter : public QObject
{
    Q_OBJECT

public:
    // How often a failed delivery is tried again, and the longest the centre sleeps between two
    // looks at the clock (a suspended computer's timers run late; the wall clock does not).
    static constexpr std::chrono::seconds RetryInterval {30};
    static constexpr std::chrono::seconds LongestSleep {30};

    // What the start found in the file. A file that does not read at all is `unreadable` and
    // nothing of it is used; a record that does not read is skipped and the others are kept.
    // Either way the file as it was is kept at `movedAsidePath`.
    struct LoadReport
    {
        bool unreadable = false;
        int skippedRecords = 0;
        QString problem;
        QString movedAsidePath;
    };

    // An empty `filePath` keeps the pending requests in memory only. The centre shows nothing
    // before start().
    NotificationCenter(std::unique_ptr<NotificationBackend> backend, const QString &filePath,
                       Clock *clock = &Clock::shared(), QObject *parent = nullptr);
    ~NotificationCenter() override;

    // The program's centre; empty until start-up installs one (tests install their own).
    static NotificationCenter *current();
    static void setCurrent(NotificationCenter *center);

    LoadReport loadReport() const { return m_loadReport; }

    // Delivers what was missed while the program was not running, then shows each request when
    // its time comes. Called once the categories and the delegate are in place, so that nothing
    // shows without its buttons; later calls do nothing.
    void start();
    bool isStarted() const { return m_started; }
    NotificationBackend *backend() const { return m_backend.get(); }

    // Allowed while a notification service runs on the bus, else denied.
    QCoro::Task<NotificationAccessStatus> accessStatus();
    // There is nothing to ask on the desktop: granted when the service runs.
    QCoro::Task<bool> requestAuthorization();

    // Adds the request, replacing a pending one with the same identifier. Fails only for a request
    // without identifier or without a fire date the file can hold. A request whose time has come
    // is delivered at once.
    QCoro::Task<bool> add(NotificationRequest request);
    QList<NotificationRequest> pendingRequests() const { return m_pending; }
    QList<DeliveredNotification> deliveredNotifications() const;
    void removePendingRequests(const QStringList &identifiers);
    // Closes the notifications on the desktop as well.
    void removeDeliveredNotifications(const QStringList &identifiers);

    // Replaces every category registered before.
    void setCategories(const QList<NotificationCategory> &categories);
    QList<NotificationCategory> categories() const { return m_categories.values(); }

    NotificationCenterDelegate *delegate() const { return m_delegate; }
    void setDelegate(NotificationCenterDelegate *delegate) { m_delegate = delegate; }

Q_SIGNALS:
    void pendingChanged();
    void delivered(const NotificationRequest &request);

private:
    struct Shown
    {
        NotificationRequest request;
        QDateTime date;
        uint serviceId = 0; // 0 while the service has not answered yet
        bool removed = false; // removed before the service answered: close it when it does
    };

    void load();
    // Moves the file as it was aside (recorded in the load report) and logs why.
    void keepFileAside();
    void save();
    void deliverMissed();
    void fireDue();
    void armTimer();
    void deliver(NotificationRequest request);
    QCoro::Task<> show(quint64 key);
    void onActionInvoked(uint serviceId, const QString &actionKey);
    void onClosed(uint serviceId);

    std::unique_ptr<NotificationBackend> m_backend;
    QString m_filePath;
    Clock *m_clock;
    LoadReport m_loadReport;
    QList<NotificationRequest> m_pending; // in the order they were added
    QHash<QString, QDateTime> m_retryAt; // failed deliveries, kept pending until then
    QHash<quint64, Shown> m_shown;
    quint64 m_nextShownKey = 1;
    QHash<QString, NotificationCategory> m_categories;
    NotificationCenterDelegate *m_delegate = nullptr;
    ScheduledCall m_timer;
    bool m_started = false;
};
