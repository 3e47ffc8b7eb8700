#pragma once

#include <thread>

// Reads the system's font configuration on a worker thread while the
// application object and the first window are built. The first text measured
// otherwise parses every configuration file on the main thread, just before
// the first frame. Start it first thing in main; it joins when it goes.
class FontConfigurationPreload {
public:
    FontConfigurationPreload();
    ~FontConfigurationPreload();

    FontConfigurationPreload(const FontConfigurationPreload &) = delete;
    FontConfigurationPreload &operator=(const FontConfigurationPreload &) = delete;

private:
    std::thread m_thread;
};
