#pragma once

#include <QString>

// Diagnostic lines the application prints on purpose: one line each on
// standard error, flushed, so they survive a crash right after. Standard
// output is left to what a caller asked the program for.
namespace Diagnostics {
void printLine(const QString &line);
}
