#pragma once

#include <QByteArray>
#include <QGuiApplication>

#include <cstdlib>

// Each target includes this header once and defines only
// LLVMFuzzerTestOneInput.

// One offscreen application for the whole run: image decoding and chart
// rendering need Qt's GUI services.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 1;
    static char name[] = "quillstead-fuzz";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*=false");
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
    return 0;
}

// Fontconfig, which text layout loads, keeps its configuration for the life
// of the process: not a leak of the code under test.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

inline QByteArray fuzzInput(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A broken invariant is a finding, like a crash.
#define FUZZ_CHECK(condition) \
    do {                      \
        if (!(condition))     \
            std::abort();     \
    } while (false)
