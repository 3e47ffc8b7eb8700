#include "UserInteraction.h"

namespace {
SilentUserInteraction s_silent;
UserInteraction *s_current = nullptr;
} // namespace

UserInteraction &UserInteraction::current() { return s_current ? *s_current : s_silent; }

void UserInteraction::setCurrent(UserInteraction *interaction) { s_current = interaction; }
