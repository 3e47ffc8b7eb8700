#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// A failure the user may have to read: one sentence, ready for an alert.
struct Error {
    QString message;
};

// Value or error. Chosen over exceptions so errors stay visible in signatures.
// E is Error unless a caller must tell kinds of failure apart.
template <typename T, typename E = Error>
class [[nodiscard]] Result {
public:
    Result(T value) : m_data(std::move(value)) {}
    Result(E error) : m_data(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_data); }
    explicit operator bool() const { return ok(); }

    T &value() & { return std::get<T>(m_data); }
    const T &value() const & { return std::get<T>(m_data); }
    T &&value() && { return std::get<T>(std::move(m_data)); }
    const T &operator*() const & { return value(); }
    T &operator*() & { return value(); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }

    const E &error() const { return std::get<E>(m_data); }
    QString errorMessage() const { return ok() ? QString() : error().message; }

    std::optional<T> toOptional() const & { return ok() ? std::optional<T>(value()) : std::nullopt; }

private:
    std::variant<T, E> m_data;
};

template <typename E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const E &error() const { return *m_error; }
    QString errorMessage() const { return ok() ? QString() : m_error->message; }

private:
    std::optional<E> m_error;
};

using Status = Result<void>;
