/*
 * Checks the strings in AppCommandEvents against the identifiers that hold them. A hand-written
 * table pairs the spelling of each listed identifier with its value, and a loop rebuilds the
 * expected string from the spelling and compares the two. A set of the names seen then shows
 * whether the table holds one twice, and three constants are compared with full literals at the
 * end.
 */
#include "support/TestEnvironment.h"

#include "State/Workspace/AppCommandEvents.h"

#include <QSet>

// Senders and observers across the application match on these strings, so a
// misspelt one silently breaks a command. Every name follows one rule from its
// member name; the Drive commands carry their own group.
class AppCommandEventsTest : public QObject {
    Q_OBJECT
private slots:
    void namesFollowTheMemberNames()
    {
        using namespace AppCommandEvents;
        // The spelling is typed next to the constant because the program cannot ask a variable for
        // its name at run time. A command added to the namespace is tested only once it has a row
        // here.
        const QList<std::pair<const char *, QString>> members = {
            {"newNote", newNote}, {"newFolder", newFolder}, {"focusBinder", focusBinder},
            {"projectSearch", projectSearch}, {"binderPreviousItem", binderPreviousItem},
            {"binderNextItem", binderNextItem}, {"binderExpandFolder", binderExpandFolder},
            {"binderCollapseFolder", binderCollapseFolder}, {"binderActivateSelection", binderActivateSelection},
            {"toggleFormattingBar", toggleFormattingBar}, {"toggleDocumentFind", toggleDocumentFind},
            {"saveDocument", saveDocument}, {"toggleBinder", toggleBinder}, {"toggleInspector", toggleInspector},
            {"mainEditorBack", mainEditorBack}, {"mainEditorForward", mainEditorForward},
            {"customizeMainToolbar", customizeMainToolbar}, {"shareCurrentNote", shareCurrentNote},
            {"openEditorImport", openEditorImport}, {"openIconsAndTitles", openIconsAndTitles},
            {"openNotesLibrary", openNotesLibrary}, {"showProjects", showProjects},
            {"manualSaveCompleted", manualSaveCompleted}, {"singleEditorMode", singleEditorMode},
            {"splitEditorMode", splitEditorMode}, {"quadEditorMode", quadEditorMode},
            {"insertEditLink", insertEditLink}, {"linkSelectionToNote", linkSelectionToNote},
            {"exportCurrentNoteAsPDF", exportCurrentNoteAsPDF},
            {"exportCurrentNoteAsPlainText", exportCurrentNoteAsPlainText},
            {"exportCurrentNoteAsMarkdown", exportCurrentNoteAsMarkdown},
            {"googleDriveSignIn", googleDriveSignIn}, {"googleDriveImport", googleDriveImport},
            {"googleDriveExportCurrentNote", googleDriveExportCurrentNote},
            {"googleDriveExportCurrentPDF", googleDriveExportCurrentPDF},
            {"googleDriveOpenLastExport", googleDriveOpenLastExport}, {"googleDriveSettings", googleDriveSettings},
            {"googleDriveDisconnect", googleDriveDisconnect}, {"printCurrentNote", printCurrentNote},
            {"openVersionHistoryFolder", openVersionHistoryFolder}, {"newNoteFromTemplate", newNoteFromTemplate},
            {"saveCurrentNoteAsTemplate", saveCurrentNoteAsTemplate}, {"openQuillClipboard", openQuillClipboard},
            {"openRogueEditor", openRogueEditor}, {"openRogueEditorWithNote", openRogueEditorWithNote},
            {"openMainDocumentWindow", openMainDocumentWindow}, {"saveSelectionToNewNote", saveSelectionToNewNote},
            {"applyHeading1", applyHeading1}, {"applyHeading2", applyHeading2}, {"applyHeading3", applyHeading3},
            {"applyHeading4", applyHeading4}, {"applyHeading5", applyHeading5}, {"applyHeading6", applyHeading6},
            {"makeUppercase", makeUppercase}, {"makeLowercase", makeLowercase}, {"capitalize", capitalize},
            {"openNoteInBinderPane", openNoteInBinderPane}, {"openNoteInInspectorPane", openNoteInInspectorPane},
            {"openBrainMap", openBrainMap}, {"collapseLeftPane", collapseLeftPane},
            {"collapseRightPane", collapseRightPane}, {"restoreThreePaneLayout", restoreThreePaneLayout},
            {"splitLayoutRestored", splitLayoutRestored}, {"openBulletLibrarySettings", openBulletLibrarySettings},
            {"openSettingsWindow", openSettingsWindow}, {"toggleRuler", toggleRuler},
            {"togglePageView", togglePageView}, {"insertPageBreak", insertPageBreak}, {"insertImage", insertImage},
            {"insertTable", insertTable}, {"insertChart", insertChart}, {"openShapePicker", openShapePicker},
            {"insertShape", insertShape}, {"navigatePDFAnnotation", navigatePDFAnnotation},
            {"toggleTeleprompter", toggleTeleprompter}, {"openTeleprompterFile", openTeleprompterFile},
            {"openTeleprompterSettings", openTeleprompterSettings}, {"showColorRing", showColorRing},
            {"showBulletRing", showBulletRing}, {"newProject", newProject}, {"toggleDictation", toggleDictation},
        };
        // Pins the number of rows, so one dropped by accident is noticed. Change it together with
        // the table; it does not count what the namespace declares.
        QCOMPARE(members.size(), 81);

        QSet<QString> seen;
        for (const auto &[member, name] : members) {
            // Works on a copy of the spelling, which is cut and changed below until it is the last
            // part of the expected name.
            QString rest = QString::fromLatin1(member);
            QString group;
            // googleDriveSignIn loses its prefix and becomes Quillstead.GoogleDrive.SignIn. Other
            // members keep an empty group, so newNote becomes Quillstead.NewNote.
            if (rest.startsWith(QLatin1String("googleDrive"))) {
                group = QStringLiteral("GoogleDrive.");
                rest = rest.mid(int(qstrlen("googleDrive")));
            }
            // Only the first letter is raised and the rest keeps its case, so
            // exportCurrentNoteAsPDF ends in ExportCurrentNoteAsPDF. Indexing needs at least one
            // character left, so a row named just googleDrive would not work.
            rest[0] = rest[0].toUpper();
            // The first mismatch ends the test function, so wrong names in later rows show up only
            // after this one is corrected.
            QCOMPARE(name, QStringLiteral("Quillstead.") + group + rest);
            seen.insert(name);
        }
        // A smaller set means a repeated name. Since each name already matched its own spelling,
        // that points to a row entered twice.
        QCOMPARE(seen.size(), members.size());
        // A full literal checks the rule itself, which the loop only applies.
        QCOMPARE(googleDriveExportCurrentPDF, QStringLiteral("Quillstead.GoogleDrive.ExportCurrentPDF"));
        // This id does not follow the rule, which would give
        // Quillstead.MainDocumentWindowDefaultInstanceID, so it cannot be a row in the table and
        // is compared on its own.
        QCOMPARE(mainDocumentWindowDefaultInstanceID, QStringLiteral("Quillstead.MainDocument.Primary"));
        QCOMPARE(UserInfoKey::teleprompterFileID, QStringLiteral("Quillstead.TeleprompterFileID"));
    }
};

QUILLSTEAD_TEST_MAIN(AppCommandEventsTest)
#include "tst_AppCommandEvents.moc"
