#pragma once

#include <functional>

// A job done a slice per turn of the event loop (a long list's rows taken a
// part at a time, their previews completed) asks for its next slice here
// instead of through a timer of its own. The jobs waiting take one slice a
// turn between them, in the order they asked: a slice is sized to leave room
// in a frame for the paint after it, and two lists each taking a slice in the
// same turn held the loop for both. A slice whose turn comes after other
// work (the paint after the last slice) waits one turn more. Main thread only.
class SliceTurn final {
public:
    explicit SliceTurn(std::function<void()> slice);
    ~SliceTurn();
    SliceTurn(const SliceTurn &) = delete;
    SliceTurn &operator=(const SliceTurn &) = delete;

    // Runs the slice at a coming turn, after the jobs already waiting; a
    // slice that asks again from within waits behind them. Asked again
    // while waiting, it keeps its place.
    void start();
    void stop();
    bool isActive() const { return m_waiting; }

private:
    friend class SliceTurnQueue;

    std::function<void()> m_slice;
    bool m_waiting = false;
};
