#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

struct sqlite3;

// Stops the reads a store runs beside its main connection (its check, the
// rest of its outline, its notes' body starts) when the store closes, so
// closing never waits for a read of the whole file. Shared with each read's
// thread; a read's connection is watched for as long as it is open. Once
// cancelled, a statement on a watched connection stops at its next step
// with SQLITE_INTERRUPT, and the read gives up: what it read is never used.
class StoreReadCancellation final {
public:
    // Any thread.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }

    // Watches a read's connection from construction to destruction; destroy
    // it before the connection closes. A statement looks at the flag every
    // `stepsBetweenLooks` of its steps (a look at every step made reading
    // the outline 9 % more instructions).
    class Watch final {
    public:
        Watch(std::shared_ptr<StoreReadCancellation> cancellation, sqlite3 *connection, int stepsBetweenLooks = 1000);
        ~Watch();
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;

    private:
        std::shared_ptr<StoreReadCancellation> m_cancellation;
        sqlite3 *m_connection;
    };

private:
    static int progress(void *cancellation);

    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
    // Connections open now, which cancel() interrupts: SQLite's integrity
    // check walks the file inside one step that only an interrupt stops.
    std::vector<sqlite3 *> m_connections;
};
