#pragma once

// The teleprompter's script as assistive technologies read it: read-only,
// multi-line text whose characters, selection and character positions come
// through the accessible text interface, not only a name.
namespace TeleprompterScriptAccessibility {

// Once per process; later calls do nothing.
void install();

} // namespace TeleprompterScriptAccessibility
