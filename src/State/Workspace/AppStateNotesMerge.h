#pragma once

// The merge of a large project's arriving notes, kept out of AppState.h so
// its many includers do not parse <future>.

#include "AppState.h"

#include <future>

struct AppState::NotesMerge {
    std::future<ArrivedNotes> result;
};
