#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

// A store of secrets under (service, account) names: the desktop's keyring in the program
// (KeychainSecretStore), a fake in tests. Operations are asynchronous and never throw; every
// outcome comes back as a Result.
class SecretStore
{
public:
    enum class Status {
        Ok,
        NotFound, // no secret under that name
        Unavailable, // no keyring answered (none running, or it did not answer in time)
        Failed, // the keyring answered with an error (access denied, …)
    };
    struct Result
    {
        Status status = Status::Failed;
        QByteArray secret; // read: the stored bytes
        QString error; // for logs; never holds the secret

        bool ok() const { return status == Status::Ok; }
    };

    virtual ~SecretStore() = default;

    virtual QCoro::Task<Result> read(QString service, QString account) = 0;
    // Replaces whatever was stored under the name.
    virtual QCoro::Task<Result> write(QString service, QString account, QByteArray secret) = 0;
    // Removing a secret that is not there is NotFound, which callers may take as done.
    virtual QCoro::Task<Result> remove(QString service, QString account) = 0;
};
