#pragma once

#include <QObject>

#include <functional>

// bench_Launch's children report their launch through this: once the first
// window has painted, and the events the start-up had already queued have
// run, it prints "shown <peak MiB>" and calls `then` (by default: quit, or
// end the process at once when QUILLSTEAD_LAUNCH_EXIT_WHEN_SHOWN is set, so
// that an instruction count stops at the first paint). It belongs to the
// application object. Qt Widgets alone.
class LaunchFirstPaint final : public QObject {
public:
    explicit LaunchFirstPaint(std::function<void()> then = {});

    // Peak resident memory in MiB, from the kernel's account of this process.
    static double peakMemoryMiB();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_then;
    bool m_reported = false;
};
