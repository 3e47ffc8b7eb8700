#include "StoreReadCancellation.h"

#include <algorithm>

#include <sqlite3.h>

void StoreReadCancellation::cancel()
{
    const std::lock_guard lock(m_mutex);
    m_cancelled.store(true, std::memory_order_release);
    for (sqlite3 *connection : m_connections)
        sqlite3_interrupt(connection);
}

int StoreReadCancellation::progress(void *cancellation)
{
    return static_cast<const StoreReadCancellation *>(cancellation)->isCancelled() ? 1 : 0;
}

StoreReadCancellation::Watch::Watch(std::shared_ptr<StoreReadCancellation> cancellation, sqlite3 *connection,
                                    int stepsBetweenLooks)
    : m_cancellation(std::move(cancellation)), m_connection(connection)
{
    if (!m_connection)
        return;
    // An interrupt between two statements is forgotten when the next one
    // starts: the flag, looked at as a statement runs, catches those.
    sqlite3_progress_handler(m_connection, stepsBetweenLooks, &StoreReadCancellation::progress, m_cancellation.get());
    const std::lock_guard lock(m_cancellation->m_mutex);
    m_cancellation->m_connections.push_back(m_connection);
}

StoreReadCancellation::Watch::~Watch()
{
    if (!m_connection)
        return;
    {
        const std::lock_guard lock(m_cancellation->m_mutex);
        auto &connections = m_cancellation->m_connections;
        connections.erase(std::find(connections.begin(), connections.end(), m_connection));
    }
    sqlite3_progress_handler(m_connection, 0, nullptr, nullptr);
}
