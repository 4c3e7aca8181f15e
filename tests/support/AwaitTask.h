#pragma once

#include <QCoroTask>
#include <optional>
#include <utility>

// Runs the event loop until the task is done and returns its result, also for result types
// without a default value (QCoro::waitFor needs one).
template<typename T> T awaitTask(QCoro::Task<T> task)
{
    std::optional<T> result;
    QCoro::waitFor([&]() -> QCoro::Task<> { result.emplace(co_await std::move(task)); }());
    return std::move(*result);
}
