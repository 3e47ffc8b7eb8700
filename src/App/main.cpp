#include "App/QuillsteadApp.h"
#include "Platform/ApplicationTermination.h"
#include "Utilities/Process/LargePages.h"

int main(int argc, char *argv[])
{
    LargePages::useForHeap();
    const int code = QuillsteadApp::main(argc, argv);
    ApplicationTermination::exitIfWorkRemains(code);
    return code;
}
