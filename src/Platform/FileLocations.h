#pragma once

#include <QString>

#include <optional>

// Where the application's files go on this system.
namespace FileLocations {

// The user's Documents folder (~/Documents when the desktop names none).
QString documentsDirectory();
// ~/.local/share/Quillstead, or the earlier "Quillbook" folder when only it exists.
QString applicationSupportDirectory();
// The current-name folder, whether or not it exists yet.
QString currentApplicationSupportDirectory();
// A folder only this user can enter (mode 0700) below the system temp folder;
// created on first use. Absent when no safe folder can be made.
std::optional<QString> privateTemporaryDirectory();
// The user's runtime folder ($XDG_RUNTIME_DIR) when it is one only this user
// can enter, else privateTemporaryDirectory().
std::optional<QString> privateRuntimeDirectory();
// Moves a file or folder to the user's Trash; returns its path there.
std::optional<QString> moveToTrash(const QString &path);

} // namespace FileLocations
