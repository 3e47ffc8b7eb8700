#pragma once

#include <thread>

// Reads the system's font configuration on a worker thread while the
// application object is built. The first text measured otherwise parses
// every configuration file on the main thread, just before the first frame.
// Start it first thing in main and wait for it before the first window is
// built; it joins when it goes.
class FontConfigurationPreload {
public:
    FontConfigurationPreload();
    ~FontConfigurationPreload();

    FontConfigurationPreload(const FontConfigurationPreload &) = delete;
    FontConfigurationPreload &operator=(const FontConfigurationPreload &) = delete;

    // Returns once the configuration is built. Text measured before that
    // would have the main thread build a second one of its own.
    void wait();

private:
    std::thread m_thread;
};
