#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "Views/Window/NoteOutputProgressSheet.h"
#include "Views/Window/PrintModule.h"

#include <functional>

class AppState;
class NoteOutputJob;
class QMenu;
class QWidget;
class TemplatesSheet;

// What takes the selected note or the open project out of the workspace: the
// share menu, the three exports, printing, the project in the file manager,
// the version-history folder and saving a template; and the templates sheet
// a new note starts from. An action that needs a
// selected note beeps without one. Main thread only; panels are modal. The
// exports and printing lay out and write beside the main thread, each job
// followed by a progress sheet once it takes a second; jobs still running
// as this goes (its window closing) are cancelled.
class NoteOutputActions final : public QObject {
    Q_OBJECT
public:
    // Confirms a printer for the page; empty, the print panel does.
    using PrinterChooser = PrintModule::PrinterChooser;
    // Shows a file or folder selected in the file manager.
    using RevealAction = std::function<void(const QString &path)>;

    NoteOutputActions(AppState *appState, QWidget *host);

    void setPrinterChooser(PrinterChooser chooser) { m_choosePrinter = std::move(chooser); }
    void setRevealAction(RevealAction reveal) { m_reveal = std::move(reveal); }

    void presentShareSheetForCurrentNote();
    void exportCurrentNoteAsPDF();
    void exportCurrentNoteAsPlainText();
    void exportCurrentNoteAsMarkdown();
    void printCurrentNote();
    void showCurrentProjectInFinder();
    void openVersionHistoryFolder();
    void saveCurrentNoteAsTemplate();
    void presentTemplatesSheet();

    // The share menu while it is up, and the sheet while it is presented.
    QMenu *shareMenu() const;
    TemplatesSheet *templatesSheet() const;

    // The mail a note is shared by: subject the title, body the share text.
    static QUrl shareMailURL(const QString &title, const QString &shareText);

signals:
    // An export or a print began beside the main thread.
    void outputStarted(NoteOutputJob *job);

private:
    void follow(NoteOutputJob *job, const NoteOutputProgressSheet::Texts &texts);

    QPointer<AppState> m_appState;
    QPointer<QWidget> m_host;
    PrinterChooser m_choosePrinter;
    RevealAction m_reveal;
    QPointer<QMenu> m_shareMenu;
    QPointer<TemplatesSheet> m_templatesSheet;
};
