#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

struct xcb_connection_t;

// Another X client, on a thread and connection of its own, that offers data
// as other programs do: on the clipboard it owns, or in a drag it drops on a
// window. It hands each type over as the owner of a selection does, in
// increments of `chunk` bytes when it is larger, `pause` apart, or hands
// nothing over at all once it is told to stall.
class XSelectionOwner final {
public:
    struct Offer {
        QByteArray target;
        QByteArray data;
    };
    struct Pace {
        int chunk = 256 * 1024;
        std::chrono::milliseconds pause{0};
    };

    XSelectionOwner(const QByteArray &display, QList<Offer> offers, Pace pace);
    ~XSelectionOwner();
    XSelectionOwner(const XSelectionOwner &) = delete;
    XSelectionOwner &operator=(const XSelectionOwner &) = delete;

    // Owns the clipboard from now on (answers once it does).
    void ownClipboard();
    // Drags its offers onto `window` and drops them at `rootPoint`; the drag
    // ends when the target says it finished, or now with a leave when the
    // target refuses the drag. Its data is handed over only until then.
    void dropOn(std::uint32_t window, QPoint rootPoint);
    // Answers no request from now on.
    void stall() { m_stalled = true; }
    // Hands over no more than this many increments of a transfer, then stalls.
    void stallAfter(int increments) { m_stallAfter = increments; }

    // Whether the drop's target said it finished, and whether it had every
    // byte of what it asked for by then.
    bool dropFinished() const { return m_dropFinished; }
    bool dropFinishedAfterHandOver() const { return m_dropFinishedAfterHandOver; }
    // Increments handed over, across all transfers.
    int incrementsHandedOver() const { return m_increments; }

private:
    struct State;
    void run();

    std::unique_ptr<State> m_state;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_stalled{false};
    std::atomic<int> m_stallAfter{-1};
    std::atomic<bool> m_dropFinished{false};
    std::atomic<bool> m_dropFinishedAfterHandOver{false};
    std::atomic<int> m_increments{0};
    std::thread m_thread;
};
