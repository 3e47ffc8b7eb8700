#include "Utilities/Process/FontConfigurationPreload.h"

#include <fontconfig/fontconfig.h>

// fontconfig keeps one default configuration per process and builds it once:
// whoever asks later, Qt included, gets the one built here. Whoever asks
// before this thread is done builds one too, and the second is dropped.
FontConfigurationPreload::FontConfigurationPreload() : m_thread([] { FcInit(); }) {}

FontConfigurationPreload::~FontConfigurationPreload()
{
    wait();
}

void FontConfigurationPreload::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
