#pragma once

// Builds the application object, the long-lived stores and the first window.
namespace QuillsteadApplication {
int run(int argc, char *argv[]);
}
