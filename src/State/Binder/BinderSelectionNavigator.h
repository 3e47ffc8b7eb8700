#pragma once

#include <QList>

#include <algorithm>
#include <optional>

// Moves a selection one step through a list of rows. Neither direction wraps
// around; a current value that is absent or not listed lands on the far end.
namespace BinderSelectionNavigator {

template <typename T>
std::optional<T> previous(const QList<T> &ids, const std::optional<T> &current)
{
    if (ids.isEmpty())
        return std::nullopt;
    const qsizetype position = current ? ids.indexOf(*current) : -1;
    if (position < 0)
        return ids.last();
    return ids.at(std::max<qsizetype>(position - 1, 0));
}

template <typename T>
std::optional<T> next(const QList<T> &ids, const std::optional<T> &current)
{
    if (ids.isEmpty())
        return std::nullopt;
    const qsizetype position = current ? ids.indexOf(*current) : -1;
    if (position < 0)
        return ids.first();
    return ids.at(std::min<qsizetype>(position + 1, ids.size() - 1));
}

} // namespace BinderSelectionNavigator
