#pragma once

#include <QtGlobal>

#include <atomic>

// How far an export or a print has got beside the main thread, and whether
// it is to stop: the worker reports, the main thread reads and cancels. Any
// thread.
class ExportProgress {
public:
    // One stretch of the whole work, from `from` to `to` (0…1).
    struct Step {
        double from = 0;
        double to = 1;
    };

    // False once the work committed: a cancel then stops nothing.
    bool cancel();
    bool isCancelled() const { return m_stage.load() == cancelled; }
    // From the worker, before what cannot be taken back (a file written,
    // pages sent to a printer): no cancel stops it from then on. False when
    // a cancel came first, and the work is to stop.
    bool commit();
    bool isCancellable() const { return m_stage.load() == running; }

    // The share of the work done, 0…1; it never goes back.
    double fraction() const { return m_permille.load() / 1000.0; }
    // `done` of `total` units (characters laid out, pages drawn) of `step`.
    void report(const Step &step, qint64 done, qint64 total);

private:
    enum Stage { running, cancelled, committed };

    std::atomic<int> m_stage = running;
    std::atomic<int> m_permille = 0;
};
