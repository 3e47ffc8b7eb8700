#pragma once

#include "Models/Binder/RootPresentationMode.h"

class QWidget;

// Restyles the window hosting a view for its presentation, on the next turn
// of the event loop: the projects presentation is titled "Projects" and at
// least 980 × 680; the workspace is titled "Quillstead". A view not yet in a
// shown window is left alone until its next call.
namespace ProjectsWindowConfigurator {

inline constexpr int minimumWidth = 980;
inline constexpr int minimumHeight = 680;

void schedule(QWidget *view, RootPresentationMode mode);
// The configuration itself, at once.
void configure(QWidget *window, RootPresentationMode mode);

} // namespace ProjectsWindowConfigurator
