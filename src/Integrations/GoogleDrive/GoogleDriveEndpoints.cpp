/*
 * Accepts https to whatever host, and plain http only when the host is a literal loopback address
 * such as 127.0.0.1.
 */
#include "GoogleDriveEndpoints.h"

#include <QHostAddress>

bool GoogleDriveEndpoints::isSecure(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // QHostAddress parses numeric addresses without a lookup, so the name "localhost" gives a null
    // address and is refused over http.
    const QHostAddress host(url.host());
    return url.scheme() == QLatin1String("http") && !host.isNull() && host.isLoopback();
}
