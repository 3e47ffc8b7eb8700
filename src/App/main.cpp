#include "App/QuillsteadApp.h"

int main(int argc, char *argv[])
{
    return QuillsteadApp::main(argc, argv);
}
