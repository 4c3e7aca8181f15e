#pragma once

#include "Platform/Secrets/SecretStore.h"

#include <QObject>
#include <chrono>

// Secrets in the desktop's keyring (the Secret Service or KWallet) through QtKeychain. A keyring
// that does not answer within the time-out counts as unavailable, so callers can fall back
// instead of waiting for the bus's own, much longer, time-out. Never falls back to storing
// secrets in the clear by itself. Main thread.
class KeychainSecretStore : public QObject, public SecretStore
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds DefaultTimeout {5000};

    explicit KeychainSecretStore(std::chrono::milliseconds timeout = DefaultTimeout,
                                 QObject *parent = nullptr);

    QCoro::Task<Result> read(QString service, QString account) override;
    QCoro::Task<Result> write(QString service, QString account, QByteArray secret) override;
    QCoro::Task<Result> remove(QString service, QString account) override;

private:
    std::chrono::milliseconds m_timeout;
};
