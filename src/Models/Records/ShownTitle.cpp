/*
 * Shortens a title to 1000 UTF-16 units, or 999 when unit 1000 opens a surrogate pair.
 */
#include "ShownTitle.h"

namespace ShownTitle {

QString cut(const QString &title)
{
    if (title.size() <= maxLength)
        return title;
    qsizetype end = maxLength;
    if (title.at(end - 1).isHighSurrogate())
        --end;
    return title.left(end);
}

} // namespace ShownTitle
