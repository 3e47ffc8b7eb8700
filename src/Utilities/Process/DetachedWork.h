#pragma once

#include "BackgroundPriority.h"

#include <QObject>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// Work done on threads that nothing waits for, at background priority: a
// quit never waits for it (while any runs, the program ends without static
// destructors), and its outcome reaches the main thread only while the
// object that asked for it is still there to take it.
namespace DetachedWork {

// Runs `work` beside the main thread, at the priority of what waits on it:
// work the user waits on runs on threads of its own, never lowered for work
// nothing waits on. Any thread; work the user waits on is asked for from the
// main thread, whose priority a thread made for it takes.
void start(std::function<void()> work, BackgroundPriority::Wait wait = BackgroundPriority::Wait::none);
// Tasks started and not ended yet: a part of ApplicationTermination::detachedWork().
int running();

// Where a finished task's outcome goes: `receiver` on the main thread, unless
// it is gone by the time the outcome is ready.
class Delivery final {
public:
    explicit Delivery(QObject *receiver);
    ~Delivery();
    Delivery(const Delivery &) = delete;
    Delivery &operator=(const Delivery &) = delete;

    // From the worker: queues the call on the receiver's thread if the
    // receiver is there; otherwise drops it.
    void post(std::function<void()> call);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// Runs `work` beside the main thread, then `done` with its outcome on the
// main thread, unless `receiver` went in the meantime.
template <typename Work, typename Done>
void run(QObject *receiver, Work work, Done done, BackgroundPriority::Wait wait = BackgroundPriority::Wait::none)
{
    using Outcome = std::invoke_result_t<Work &>;
    auto delivery = std::make_shared<Delivery>(receiver);
    start([delivery, work = std::move(work), done = std::move(done)]() mutable {
        // Shared: a queued call is copied, and an outcome may own what cannot be.
        auto outcome = std::make_shared<Outcome>(work());
        delivery->post([done, outcome]() mutable { done(std::move(*outcome)); });
    }, wait);
}

// Frees what may take long to free (a document of many pages) beside the main thread.
template <typename Owned>
void dispose(Owned owned)
{
    if (!owned)
        return;
    auto held = std::make_shared<Owned>(std::move(owned));
    start([held] { held->reset(); });
}

} // namespace DetachedWork
