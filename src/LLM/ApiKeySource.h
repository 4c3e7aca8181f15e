#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// Where the model client finds the user's API key. It is asked at the start of every request, so
// a key saved in the settings is used by the next question. The key store of the application
// implements it; tests pass their own.
class ApiKeySource
{
public:
    virtual ~ApiKeySource() = default;

    // The stored key, or nothing when none is stored. Runs on the caller's thread.
    virtual QCoro::Task<std::optional<QString>> apiKey() = 0;
};
