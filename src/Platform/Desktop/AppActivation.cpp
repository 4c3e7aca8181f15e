/*
 * Keeps the activation policy and a count of activations as plain values and announces changes by
 * signals; shared() prefers an installed override to the instance it makes on first use.
 */
#include "AppActivation.h"

namespace {
AppActivation *g_override = nullptr;
}

AppActivation::AppActivation(QObject *parent)
    : QObject(parent)
{
}

AppActivation &AppActivation::shared()
{
    if (g_override)
        return *g_override;
    static AppActivation standard;
    return standard;
}

void AppActivation::setShared(AppActivation *activation)
{
    g_override = activation;
}

void AppActivation::setPolicy(Policy policy)
{
    // Setting the policy already in force emits nothing.
    if (m_policy == policy)
        return;
    m_policy = policy;
    Q_EMIT policyChanged(policy);
}

void AppActivation::activate()
{
    ++m_activationCount;
    Q_EMIT activated();
}
