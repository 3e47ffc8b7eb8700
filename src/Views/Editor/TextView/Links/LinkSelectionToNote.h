#pragma once

class AppState;
class QString;

// "Link Selection to Note": lays a link to another note of the open project
// over the text selected in the active note text view. The user picks the
// note from a list in an alert; notes in the Trash and the note being edited
// are not offered. Only in the "Rich Text" editor mode.
namespace LinkSelectionToNote {

void linkSelectionToNote(const AppState &appState);
// An informational alert with a single "OK".
void showLinkSelectionAlert(const QString &title, const QString &message);

} // namespace LinkSelectionToNote
