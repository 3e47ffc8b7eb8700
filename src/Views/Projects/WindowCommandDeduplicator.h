#pragma once

#include <QString>

// Lets only the first of the main windows act on a command that opens a
// floating editor: a key is granted when its last claim, granted or not, lies
// more than 0.45 seconds back. Process-wide; main thread only.
namespace WindowCommandDeduplicator {

inline constexpr qint64 claimWindowMs = 450;

// `nowMs` is a monotonic time in milliseconds.
bool claim(const QString &key, qint64 nowMs);
// The monotonic clock claims are measured on.
qint64 now();

} // namespace WindowCommandDeduplicator
