#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "Views/Window/PrintModule.h"

#include <functional>

class AppState;
class QMenu;
class QWidget;
class TemplatesSheet;

// What takes the selected note or the open project out of the workspace: the
// share menu, the three exports, printing, the project in the file manager,
// the version-history folder and saving a template; and the templates sheet
// a new note starts from. An action that needs a
// selected note beeps without one. Main thread only; panels are modal.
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

private:
    QPointer<AppState> m_appState;
    QPointer<QWidget> m_host;
    PrinterChooser m_choosePrinter;
    RevealAction m_reveal;
    QPointer<QMenu> m_shareMenu;
    QPointer<TemplatesSheet> m_templatesSheet;
};
