#pragma once

#include <QHashFunctions>

#include <optional>

// qHash for optional fields: equal values hash equally, and absence hashes
// differently from any present value as far as qHashMulti allows.
template <typename T>
size_t qHashOptional(const std::optional<T> &value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}
