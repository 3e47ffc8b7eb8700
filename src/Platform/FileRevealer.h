#pragma once

#include <QString>

// Shows a file or folder selected in the desktop's file manager.
namespace FileRevealer {

// Asks the file manager over D-Bus (org.freedesktop.FileManager1) to show
// the item; without one, opens the folder that holds it.
void reveal(const QString &path);

} // namespace FileRevealer
