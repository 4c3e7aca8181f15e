/*
 * Runs each keyring operation as one QtKeychain job and turns its outcome into a
 * SecretStore::Result. read(), write() and remove() prepare a job as a child of the store and hand
 * it to finish(), which starts it, waits without blocking the event loop and translates the error.
 * A time-out ends the wait but not the job, so a write reported as Unavailable may still reach the
 * keyring later.
 */
#include "KeychainSecretStore.h"

#include <QCoroSignal>
#include <QPointer>
#include <qt6keychain/keychain.h>

namespace {

SecretStore::Status statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return SecretStore::Status::Ok;
    case QKeychain::EntryNotFound:
        return SecretStore::Status::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return SecretStore::Status::Unavailable;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
    case QKeychain::OtherError:
        // These, and values the switch does not list, end as Failed.
        break;
    }
    return SecretStore::Status::Failed;
}

// Starts the job and waits for it at most `timeout`. A job that does not finish in time is left
// to finish (and delete itself) later; the store, its parent, deletes it at the latest.
QCoro::Task<SecretStore::Result> finish(QKeychain::Job *job, std::chrono::milliseconds timeout)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    // The job deletes itself and can also go with the store during the wait, so the pointer is
    // checked before the job is read.
    QPointer<QKeychain::Job> guard(job);
    job->start();
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, timeout);
    if (!finished || !guard)
        co_return SecretStore::Result {SecretStore::Status::Unavailable,
                                       {},
                                       QStringLiteral("the keyring did not answer in time")};

    SecretStore::Result result {statusOf(job->error()), {}, job->errorString()};
    // Jobs that write or delete fail the cast and leave the secret empty.
    if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(job); read && result.ok())
        result.secret = read->binaryData();
    co_return result;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent)
    , m_timeout(timeout)
{
}

QCoro::Task<SecretStore::Result> KeychainSecretStore::read(QString service, QString account)
{
    auto *job = new QKeychain::ReadPasswordJob(service, this);
    job->setKey(account);
    return finish(job, m_timeout);
}

QCoro::Task<SecretStore::Result> KeychainSecretStore::write(QString service, QString account,
                                                            QByteArray secret)
{
    auto *job = new QKeychain::WritePasswordJob(service, this);
    job->setKey(account);
    // Stored as bytes, matching binaryData() in finish(), so no text conversion alters the secret.
    job->setBinaryData(secret);
    return finish(job, m_timeout);
}

QCoro::Task<SecretStore::Result> KeychainSecretStore::remove(QString service, QString account)
{
    auto *job = new QKeychain::DeletePasswordJob(service, this);
    job->setKey(account);
    return finish(job, m_timeout);
}
