#pragma once

#include <QString>

// The command bus vocabulary. A sender posts one of these names on
// NotificationCenter::defaultCenter() with no sender object, on the main thread,
// and attaches user info only where the name documents keys; whoever performs
// the command observes the name. The strings are a contract with every sender
// and observer in the application: never change one.
namespace AppCommandEvents {

inline const QString newNote = QStringLiteral("Quillstead.NewNote");
inline const QString newFolder = QStringLiteral("Quillstead.NewFolder");
inline const QString focusBinder = QStringLiteral("Quillstead.FocusBinder");
inline const QString projectSearch = QStringLiteral("Quillstead.ProjectSearch");
inline const QString binderPreviousItem = QStringLiteral("Quillstead.BinderPreviousItem");
inline const QString binderNextItem = QStringLiteral("Quillstead.BinderNextItem");
inline const QString binderExpandFolder = QStringLiteral("Quillstead.BinderExpandFolder");
inline const QString binderCollapseFolder = QStringLiteral("Quillstead.BinderCollapseFolder");
inline const QString binderActivateSelection = QStringLiteral("Quillstead.BinderActivateSelection");
inline const QString toggleFormattingBar = QStringLiteral("Quillstead.ToggleFormattingBar");
inline const QString toggleDocumentFind = QStringLiteral("Quillstead.ToggleDocumentFind");
inline const QString saveDocument = QStringLiteral("Quillstead.SaveDocument");
inline const QString toggleBinder = QStringLiteral("Quillstead.ToggleBinder");
inline const QString toggleInspector = QStringLiteral("Quillstead.ToggleInspector");
inline const QString mainEditorBack = QStringLiteral("Quillstead.MainEditorBack");
inline const QString mainEditorForward = QStringLiteral("Quillstead.MainEditorForward");
inline const QString customizeMainToolbar = QStringLiteral("Quillstead.CustomizeMainToolbar");
inline const QString shareCurrentNote = QStringLiteral("Quillstead.ShareCurrentNote");
// User info: UserInfoKey::kind, "clipboard", "file" or "pdf".
inline const QString openEditorImport = QStringLiteral("Quillstead.OpenEditorImport");
inline const QString openIconsAndTitles = QStringLiteral("Quillstead.OpenIconsAndTitles");
inline const QString openNotesLibrary = QStringLiteral("Quillstead.OpenNotesLibrary");
inline const QString showProjects = QStringLiteral("Quillstead.ShowProjects");
// The projects browser with its new-project sheet up.
inline const QString newProject = QStringLiteral("Quillstead.NewProject");
inline const QString manualSaveCompleted = QStringLiteral("Quillstead.ManualSaveCompleted");
inline const QString singleEditorMode = QStringLiteral("Quillstead.SingleEditorMode");
inline const QString splitEditorMode = QStringLiteral("Quillstead.SplitEditorMode");
inline const QString quadEditorMode = QStringLiteral("Quillstead.QuadEditorMode");
inline const QString insertEditLink = QStringLiteral("Quillstead.InsertEditLink");
inline const QString linkSelectionToNote = QStringLiteral("Quillstead.LinkSelectionToNote");
inline const QString exportCurrentNoteAsPDF = QStringLiteral("Quillstead.ExportCurrentNoteAsPDF");
inline const QString exportCurrentNoteAsPlainText = QStringLiteral("Quillstead.ExportCurrentNoteAsPlainText");
inline const QString exportCurrentNoteAsMarkdown = QStringLiteral("Quillstead.ExportCurrentNoteAsMarkdown");
inline const QString googleDriveSignIn = QStringLiteral("Quillstead.GoogleDrive.SignIn");
inline const QString googleDriveImport = QStringLiteral("Quillstead.GoogleDrive.Import");
inline const QString googleDriveExportCurrentNote = QStringLiteral("Quillstead.GoogleDrive.ExportCurrentNote");
inline const QString googleDriveExportCurrentPDF = QStringLiteral("Quillstead.GoogleDrive.ExportCurrentPDF");
inline const QString googleDriveOpenLastExport = QStringLiteral("Quillstead.GoogleDrive.OpenLastExport");
inline const QString googleDriveSettings = QStringLiteral("Quillstead.GoogleDrive.Settings");
inline const QString googleDriveDisconnect = QStringLiteral("Quillstead.GoogleDrive.Disconnect");
inline const QString printCurrentNote = QStringLiteral("Quillstead.PrintCurrentNote");
inline const QString openVersionHistoryFolder = QStringLiteral("Quillstead.OpenVersionHistoryFolder");
inline const QString newNoteFromTemplate = QStringLiteral("Quillstead.NewNoteFromTemplate");
inline const QString saveCurrentNoteAsTemplate = QStringLiteral("Quillstead.SaveCurrentNoteAsTemplate");
inline const QString openQuillClipboard = QStringLiteral("Quillstead.OpenQuillClipboard");
inline const QString openRogueEditor = QStringLiteral("Quillstead.OpenRogueEditor");
// User info: UserInfoKey::noteID.
inline const QString openRogueEditorWithNote = QStringLiteral("Quillstead.OpenRogueEditorWithNote");
inline const QString openMainDocumentWindow = QStringLiteral("Quillstead.OpenMainDocumentWindow");
// User info: UserInfoKey::selectionText, and UserInfoKey::selectionRTF when there is any.
inline const QString saveSelectionToNewNote = QStringLiteral("Quillstead.SaveSelectionToNewNote");
inline const QString applyHeading1 = QStringLiteral("Quillstead.ApplyHeading1");
inline const QString applyHeading2 = QStringLiteral("Quillstead.ApplyHeading2");
inline const QString applyHeading3 = QStringLiteral("Quillstead.ApplyHeading3");
inline const QString applyHeading4 = QStringLiteral("Quillstead.ApplyHeading4");
inline const QString applyHeading5 = QStringLiteral("Quillstead.ApplyHeading5");
inline const QString applyHeading6 = QStringLiteral("Quillstead.ApplyHeading6");
inline const QString makeUppercase = QStringLiteral("Quillstead.MakeUppercase");
inline const QString makeLowercase = QStringLiteral("Quillstead.MakeLowercase");
inline const QString capitalize = QStringLiteral("Quillstead.Capitalize");
// User info: UserInfoKey::paneNoteID.
inline const QString openNoteInBinderPane = QStringLiteral("Quillstead.OpenNoteInBinderPane");
// User info: UserInfoKey::paneNoteID.
inline const QString openNoteInInspectorPane = QStringLiteral("Quillstead.OpenNoteInInspectorPane");
inline const QString openBrainMap = QStringLiteral("Quillstead.OpenBrainMap");
inline const QString collapseLeftPane = QStringLiteral("Quillstead.CollapseLeftPane");
inline const QString collapseRightPane = QStringLiteral("Quillstead.CollapseRightPane");
inline const QString restoreThreePaneLayout = QStringLiteral("Quillstead.RestoreThreePaneLayout");
inline const QString splitLayoutRestored = QStringLiteral("Quillstead.SplitLayoutRestored");
inline const QString openBulletLibrarySettings = QStringLiteral("Quillstead.OpenBulletLibrarySettings");
inline const QString openSettingsWindow = QStringLiteral("Quillstead.OpenSettingsWindow");
inline const QString toggleRuler = QStringLiteral("Quillstead.ToggleRuler");
inline const QString togglePageView = QStringLiteral("Quillstead.TogglePageView");
inline const QString insertPageBreak = QStringLiteral("Quillstead.InsertPageBreak");
inline const QString insertImage = QStringLiteral("Quillstead.InsertImage");
// User info: UserInfoKey::tableRows and UserInfoKey::tableCols, integers.
inline const QString insertTable = QStringLiteral("Quillstead.InsertTable");
// User info: UserInfoKey::chartKind, "bar", "line", "pie" or "donut".
inline const QString insertChart = QStringLiteral("Quillstead.InsertChart");
inline const QString openShapePicker = QStringLiteral("Quillstead.OpenShapePicker");
// User info: UserInfoKey::shapeType, and UserInfoKey::targetNoteID when there is a target.
inline const QString insertShape = QStringLiteral("Quillstead.InsertShape");
// User info: UserInfoKey::pdfNoteID, UserInfoKey::pdfPageIndex (integer), and
// UserInfoKey::pdfAnnotationID when an annotation is named.
inline const QString navigatePDFAnnotation = QStringLiteral("Quillstead.NavigatePDFAnnotation");
inline const QString toggleTeleprompter = QStringLiteral("Quillstead.ToggleTeleprompter");
// What the toolbar's Dictation item does, from the menu or a key.
inline const QString toggleDictation = QStringLiteral("Quillstead.ToggleDictation");
// User info: UserInfoKey::teleprompterFileID.
inline const QString openTeleprompterFile = QStringLiteral("Quillstead.OpenTeleprompterFile");
inline const QString openTeleprompterSettings = QStringLiteral("Quillstead.OpenTeleprompterSettings");
// Shown at the caret by the colour ring and bullet ring pickers.
inline const QString showColorRing = QStringLiteral("Quillstead.ShowColorRing");
inline const QString showBulletRing = QStringLiteral("Quillstead.ShowBulletRing");

// Not a notification: the value the main document window is opened with, so
// that every request for the main window addresses the same window.
inline const QString mainDocumentWindowDefaultInstanceID = QStringLiteral("Quillstead.MainDocument.Primary");

// User-info keys of the names above. UUIDs travel as QUuid values.
namespace UserInfoKey {
inline const QString noteID = QStringLiteral("noteID");
inline const QString paneNoteID = QStringLiteral("paneNoteID");
inline const QString selectionText = QStringLiteral("selectionText");
inline const QString selectionRTF = QStringLiteral("selectionRTF");
inline const QString tableRows = QStringLiteral("tableRows");
inline const QString tableCols = QStringLiteral("tableCols");
inline const QString chartKind = QStringLiteral("chartKind");
inline const QString shapeType = QStringLiteral("shapeType");
inline const QString targetNoteID = QStringLiteral("targetNoteID");
inline const QString pdfNoteID = QStringLiteral("pdfNoteID");
inline const QString pdfPageIndex = QStringLiteral("pdfPageIndex");
inline const QString pdfAnnotationID = QStringLiteral("pdfAnnotationID");
inline const QString teleprompterFileID = QStringLiteral("Quillstead.TeleprompterFileID");
inline const QString kind = QStringLiteral("kind");
} // namespace UserInfoKey

} // namespace AppCommandEvents
