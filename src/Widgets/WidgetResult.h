#pragma once

#include "WidgetError.h"

#include <utility>
#include <variant>

// A widget value or the error there is none, so failures travel as values through coroutines.
//
//     WidgetResult<QByteArray> body = co_await WidgetHTTP::shared().fetch(url);
//     if (!body)
//         co_return body.error();
template<typename T> class WidgetResult
{
public:
    WidgetResult(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    WidgetResult(WidgetError error)
        : m_state(std::in_place_index<1>, std::move(error))
    {
    }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    const T &operator*() const & { return value(); }
    const T *operator->() const { return &value(); }

    const WidgetError &error() const { return std::get<1>(m_state); }

private:
    std::variant<T, WidgetError> m_state;
};
