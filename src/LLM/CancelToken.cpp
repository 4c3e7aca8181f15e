#include "CancelToken.h"

#include <atomic>

class CancelToken::State : public QObject
{
    Q_OBJECT

public:
    std::atomic<bool> cancelled = false;

Q_SIGNALS:
    void didCancel();
};

CancelToken::CancelToken()
    : d(std::make_shared<State>())
{
}

void CancelToken::cancel() const
{
    if (d->cancelled.exchange(true))
        return;
    Q_EMIT d->didCancel();
}

bool CancelToken::isCancelled() const
{
    return d->cancelled.load();
}

void CancelToken::subscribe(QObject *context, std::function<void()> fn) const
{
    // Connect first, then look at the flag, so a cancel from another thread in between is not
    // missed; the Boolean keeps `fn` from running twice.
    auto ran = std::make_shared<bool>(false);
    auto once = [ran, fn] {
        if (*ran)
            return;
        *ran = true;
        fn();
    };
    QObject::connect(d.get(), &State::didCancel, context, once);
    if (isCancelled())
        once();
}

#include "CancelToken.moc"
