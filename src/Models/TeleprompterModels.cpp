/*
 * Rounds and bounds playing speeds and lists a library's files by last opening, leaving the stored
 * order untouched.
 */
#include "TeleprompterModels.h"

#include <algorithm>

qint64 TeleprompterFile::clampSpeedPercent(qint64 speed)
{
    // Held first, so rounding can never overflow.
    const qint64 held = std::clamp<qint64>(speed, 0, 1000);
    // Integer division rounds down, so 102 becomes 104 / 5 * 5 = 100 and 103 becomes 105.
    const qint64 rounded = (held + 2) / 5 * 5;
    return std::clamp<qint64>(rounded, 50, 300);
}

QList<TeleprompterFile> TeleprompterLibrary::orderedByRecency() const
{
    QList<TeleprompterFile> ordered = files;
    std::stable_sort(ordered.begin(), ordered.end(), [](const TeleprompterFile &a, const TeleprompterFile &b) {
        return a.lastOpenedAt > b.lastOpenedAt;
    });
    return ordered;
}
