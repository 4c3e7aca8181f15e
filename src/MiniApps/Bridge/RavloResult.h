#pragma once

#include "MiniApps/Bridge/RavloError.h"

#include <QJsonValue>
#include <optional>

// The outcome of one page request: the reply's value, or the error the page's promise is
// rejected with.
struct RavloResult
{
    QJsonValue value = QJsonValue::Null;
    std::optional<RavloError> error;

    static RavloResult success(QJsonValue value = QJsonValue::Null)
    {
        return {std::move(value), {}};
    }
    static RavloResult failure(RavloError error) { return {QJsonValue::Null, std::move(error)}; }
    bool ok() const { return !error; }
};
