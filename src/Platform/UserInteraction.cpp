/*
 * Keeps the process-wide instance, with the silent one answering while none is set.
 */
#include "UserInteraction.h"

namespace {
SilentUserInteraction s_silent;
UserInteraction *s_current = nullptr;
} // namespace

UserInteraction &UserInteraction::current() { return s_current ? *s_current : s_silent; }

void UserInteraction::setCurrent(UserInteraction *interaction) { s_current = interaction; }

UserInteraction::Answer UserInteraction::ask(const Question &question)
{
    // Two buttons give index 1; an empty list gives -1.
    return {int(question.buttons.size()) - 1, question.chooser ? question.chooser->selected : -1};
}
