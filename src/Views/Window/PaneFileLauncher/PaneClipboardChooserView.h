#pragma once

#include "PaneChooserCard.h"

#include "State/Panes/PaneNavigationEntry.h"
#include "State/Workspace/AppState.h"

#include <functional>

class QPushButton;

// Imports the clipboard into the open project as a new note, asking first
// when its title is taken, and hands the note to `onOpenEntry`. It lists
// and previews nothing; the clipboard is read when the button is pressed,
// beside the main thread when it holds a picture or long rich text.
class PaneClipboardChooserView final : public PaneChooserCard {
    Q_OBJECT
public:
    using OpenEntry = std::function<void(const PaneNavigationEntry &)>;

    PaneClipboardChooserView(AppState *appState, PaneHostKind hostKind, OpenEntry onOpenEntry,
                             QWidget *parent = nullptr);

    QPushButton *importButton() const { return m_importButton; }

    void importClipboard();
    static void presentClipboardFailureAlert();

private:
    // Files what was read, as the user decides on a title taken already.
    void importRead(const AppState::ClipboardImportRead &read);

    AppState *m_appState;
    OpenEntry m_onOpenEntry;
    QPushButton *m_importButton;
};
