#include "App/QuillsteadApp.h"
#include "Platform/FontConfigurationPreload.h"
#include "Platform/LargePages.h"

int main(int argc, char *argv[])
{
    LargePages::useForHeap();
    FontConfigurationPreload fonts;
    return QuillsteadApp::main(argc, argv);
}
