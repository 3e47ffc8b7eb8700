#pragma once

#include <cstdint>

struct xcb_connection_t;

// The little the app's own X requests share: Qt's connection to the X server
// and the atoms asked of a connection.
namespace X11Connection {

// Qt's connection (its xcb platform); null outside X11. Main thread.
xcb_connection_t *app();
// The atom `name` stands for on `c`, made when new; XCB_ATOM_NONE when the
// server does not answer. Any thread, with a connection of that thread's.
std::uint32_t atom(xcb_connection_t *c, const char *name);

} // namespace X11Connection
