/*
 * Writes a line as UTF-8 by its byte count, so an embedded null character does not cut it short.
 */
#include "Diagnostics.h"

#include <cstdio>

namespace Diagnostics {

void printLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace Diagnostics
