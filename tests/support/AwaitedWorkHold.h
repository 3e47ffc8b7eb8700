#pragma once

#include "Utilities/Process/DetachedWork.h"

#include <QTest>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

// Every thread that runs work the user waits on (an export, a print, a PDF
// read) kept busy until this goes or release() is called, as other such work
// keeps them on a busy machine: an export or a print started meanwhile waits
// its turn, under way and cancellable, however fast the machine is. Declare
// it after anything that waits for that work to end.
class AwaitedWorkHold {
public:
    AwaitedWorkHold() : m_state(std::make_shared<State>())
    {
        // DetachedWork runs this kind of work on this many threads.
        const int threads = std::max(2, QThread::idealThreadCount());
        for (int i = 0; i < threads; ++i) {
            DetachedWork::start(
                [state = m_state] {
                    std::unique_lock lock(state->mutex);
                    ++state->holding;
                    state->changed.notify_all();
                    state->changed.wait(lock, [&state] { return state->released; });
                },
                BackgroundPriority::Wait::user);
        }
        const bool taken = QTest::qWaitFor([this, threads] {
            const std::lock_guard lock(m_state->mutex);
            return m_state->holding == threads;
        }, 60000);
        if (!taken)
            qFatal("the threads of work the user waits on were not all taken");
    }

    ~AwaitedWorkHold() { release(); }

    void release()
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int holding = 0;
        bool released = false;
    };
    std::shared_ptr<State> m_state;
};
