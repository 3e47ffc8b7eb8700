#pragma once

#include <QString>

// Diagnostic lines the application prints on purpose: one line each on
// standard output, flushed, so they survive a crash right after.
namespace Diagnostics {
void printLine(const QString &line);
}
