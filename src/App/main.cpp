#include "App/QuillsteadApplication.h"

int main(int argc, char *argv[])
{
    return QuillsteadApplication::run(argc, argv);
}
