#pragma once

#include "PaneChooserCard.h"

#include "Models/Records/NoteRecord.h"
#include "State/Panes/PaneNavigationEntry.h"

#include <functional>

class AppState;
class PaneChooserNoteList;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

// The chooser of a PDF to show: the open project's PDF notes, searched by
// title, or a PDF picked in the file manager and imported first (asking
// about a title already taken). Every result goes to `onOpenEntry`.
class PanePDFChooserView final : public PaneChooserCard {
    Q_OBJECT
public:
    enum class Source { currentProject, finder };
    using OpenEntry = std::function<void(const PaneNavigationEntry &)>;

    PanePDFChooserView(AppState *appState, PaneHostKind hostKind, OpenEntry onOpenEntry, QWidget *parent = nullptr);

    Source selectedSource() const { return m_selectedSource; }
    void setSelectedSource(Source source);
    QComboBox *sourcePicker() const { return m_sourcePicker; }
    QLineEdit *searchField() const { return m_searchField; }
    PaneChooserNoteList *list() const { return m_list; }
    QLabel *emptyLabel() const { return m_emptyLabel; }

    // The staged notes whose list title holds the query, case ignored.
    QList<NoteRecord> filteredEntries() const;
    void reloadEntries();
    // The file panel, then, once the chosen file is read and found to open
    // as a PDF beside the main thread, its import.
    void openFinderPDF();
    // The file did not open as a PDF; `locked`: a password locks it.
    void presentPDFRenderFailureAlert(const QString &pdfPath, bool locked);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshBody();
    // A file found to open as a PDF.
    void importChosenPDF(const QString &path);

    AppState *m_appState;
    OpenEntry m_onOpenEntry;
    Source m_selectedSource = Source::currentProject;
    QList<NoteRecord> m_stagedEntries;
    QList<NoteRecord> m_shownEntries;
    QComboBox *m_sourcePicker;
    QLineEdit *m_searchField;
    QStackedWidget *m_body;
    QLabel *m_emptyLabel;
    PaneChooserNoteList *m_list;
};
