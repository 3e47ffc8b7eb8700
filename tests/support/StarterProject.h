#pragma once

#include <QStringList>

class QAction;
class QMenuBar;
class QuillsteadApp;
class RecordingUserInteraction;
class RootContentView;
class SceneWindow;

// A new user's first steps: "Start with Starter Project" on the welcome sheet
// of a fresh library and the project's customisation window closed again,
// no note picked yet. True when the project is open.
bool openStarterProject(SceneWindow *window);
// The same, then its "Start Here" note picked. True when the main window
// shows that note.
bool openStarterProjectNote(QuillsteadApp &app, SceneWindow *window);

// The binder pane's "Import PDF" launcher clicked, "Import from Files" picked
// and "Choose PDF from Files…" clicked, the file panel answered with `path`.
// True when every control was there; the import itself comes later.
bool importPdfIntoBinderPane(SceneWindow *window, RecordingUserInteraction &interaction, const QString &path);

// Closes every window and lets them go, as quitting does; before the
// application object they were built from goes.
void closeAllWindows();

// The menu bar item reached by following its titles ("File", "Export", …),
// mnemonics ignored, once the bar has made its items; null when any step is
// missing.
QAction *menuItem(QMenuBar *bar, const QStringList &path);
