#pragma once

#include "Platform/Secrets/SecretStore.h"

#include <QMap>
#include <QPair>

// An in-memory keyring for tests. It can play a keyring that is not running (every operation
// Unavailable) or one that refuses writes, and counts what it was asked.
class FakeSecretStore : public SecretStore
{
public:
    QCoro::Task<Result> read(QString service, QString account) override;
    QCoro::Task<Result> write(QString service, QString account, QByteArray secret) override;
    QCoro::Task<Result> remove(QString service, QString account) override;

    // Test controls.
    void setUnavailable(bool unavailable) { m_unavailable = unavailable; }
    void setWritesFail(bool fail) { m_writesFail = fail; }
    void put(const QString &service, const QString &account, const QByteArray &secret)
    {
        m_items.insert({service, account}, secret);
    }
    bool contains(const QString &service, const QString &account) const
    {
        return m_items.contains({service, account});
    }
    QByteArray secret(const QString &service, const QString &account) const
    {
        return m_items.value({service, account});
    }

    int reads = 0;
    int writes = 0;
    int removes = 0;

private:
    QMap<QPair<QString, QString>, QByteArray> m_items;
    bool m_unavailable = false;
    bool m_writesFail = false;
};
