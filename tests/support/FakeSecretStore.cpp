/*
 * Keeps secrets in a map keyed by the service and account pair, and answers from it without
 * waiting for anything. Each operation first counts itself, then looks whether the store is
 * unavailable, and only then touches the map, so refused calls are counted but change nothing.
 */
#include "FakeSecretStore.h"

namespace {

SecretStore::Result unavailable()
{
    return {SecretStore::Status::Unavailable, {}, QStringLiteral("no keyring (fake)")};
}

} // namespace

QCoro::Task<SecretStore::Result> FakeSecretStore::read(QString service, QString account)
{
    ++reads;
    if (m_unavailable)
        co_return unavailable();
    const auto it = m_items.constFind({service, account});
    if (it == m_items.constEnd())
        co_return Result {Status::NotFound, {}, QStringLiteral("not found")};
    Result found {Status::Ok, *it, {}};
    co_return found;
}

QCoro::Task<SecretStore::Result> FakeSecretStore::write(QString service, QString account,
                                                        QByteArray secret)
{
    ++writes;
    if (m_unavailable)
        co_return unavailable();
    // Checked after availability: with both switches on, a write reports Unavailable. A refused
    // write leaves the secret stored earlier in place.
    if (m_writesFail)
        co_return Result {Status::Failed, {}, QStringLiteral("write refused (fake)")};
    m_items.insert({service, account}, secret);
    co_return Result {Status::Ok, {}, {}};
}

QCoro::Task<SecretStore::Result> FakeSecretStore::remove(QString service, QString account)
{
    ++removes;
    if (m_unavailable)
        co_return unavailable();
    if (m_items.remove({service, account}) == 0)
        co_return Result {Status::NotFound, {}, QStringLiteral("not found")};
    co_return Result {Status::Ok, {}, {}};
}
