#include "Utilities/Process/FontConfigurationPreload.h"

#include <fontconfig/fontconfig.h>

// fontconfig keeps one default configuration per process and builds it once:
// whoever asks later, Qt included, gets the one built here. Should Qt ask
// before this thread is done, each builds one and the second is dropped.
FontConfigurationPreload::FontConfigurationPreload() : m_thread([] { FcInit(); }) {}

FontConfigurationPreload::~FontConfigurationPreload()
{
    if (m_thread.joinable())
        m_thread.join();
}
