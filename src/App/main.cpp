#include "App/QuillsteadApp.h"
#include "Utilities/Process/LargePages.h"

int main(int argc, char *argv[])
{
    LargePages::useForHeap();
    return QuillsteadApp::main(argc, argv);
}
