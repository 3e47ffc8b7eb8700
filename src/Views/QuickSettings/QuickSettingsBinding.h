#pragma once

#include <functional>

// A value the host stores and the quick-settings panel reads and writes: the
// panel reads through `get` at every refresh and writes through `set` on a
// user action only. Both must be given.
template <typename T>
struct QuickSettingsBinding {
    std::function<T()> get;
    std::function<void(const T &)> set;
};
