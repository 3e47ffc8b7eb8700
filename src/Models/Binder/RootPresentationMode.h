#pragma once

// What the main window shows: the projects browser or the open project's workspace.
enum class RootPresentationMode { projects, editor };
