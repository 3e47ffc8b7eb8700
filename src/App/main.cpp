#include "App/QuillsteadApp.h"
#include "Platform/LargePages.h"

int main(int argc, char *argv[])
{
    LargePages::useForHeap();
    return QuillsteadApp::main(argc, argv);
}
