#pragma once

#include <QPalette>

// A light or dark look for one window, standing in for a preferred colour
// scheme: the toolkit has no scheme query, so "the system's" is read from
// the application palette's window colour.
namespace WindowColorScheme {

enum class Scheme { light, dark };

Scheme applicationScheme();
QPalette palette(Scheme scheme);

} // namespace WindowColorScheme
