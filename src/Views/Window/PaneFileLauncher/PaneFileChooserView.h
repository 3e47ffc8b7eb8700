#pragma once

#include "PaneChooserCard.h"

#include "Models/Records/NoteRecord.h"
#include "Models/Store/Library/QuillProjectRecord.h"
#include "State/Panes/PaneNavigationEntry.h"

#include <QUuid>

#include <functional>
#include <optional>

class AppState;
class PaneChooserNoteList;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

// The chooser of a note to show: the open project's notes, another
// project's (copied in before they open), or a file picked in the file
// manager and imported first. The listing is a snapshot taken when the
// chooser shows and when its source changes; the search filters it by list
// title and plain body. Every result goes to `onOpenEntry`.
class PaneFileChooserView final : public PaneChooserCard {
    Q_OBJECT
public:
    using OpenEntry = std::function<void(const PaneNavigationEntry &)>;

    // The source listed: the open project, the file manager, or another
    // project by id.
    struct Source {
        enum class Kind { currentProject, finder, otherProject };
        Kind kind = Kind::currentProject;
        QUuid projectID;
        bool operator==(const Source &) const = default;
    };

    struct Entry {
        NoteRecord note;
        QuillProjectRecord project;
        Source source;
    };

    PaneFileChooserView(AppState *appState, PaneHostKind hostKind, OpenEntry onOpenEntry, QWidget *parent = nullptr);

    Source selectedSource() const { return m_selectedSource; }
    void setSelectedSource(const Source &source);
    // The library's projects by recent opening, less the open one.
    QList<QuillProjectRecord> otherProjects() const;
    const QList<Entry> &stagedEntries() const { return m_stagedEntries; }
    QList<Entry> filteredEntries() const;
    void reloadEntries();
    void open(const Entry &entry);
    void openFinderFile();

    QComboBox *sourcePicker() const { return m_sourcePicker; }
    QLineEdit *searchField() const { return m_searchField; }
    PaneChooserNoteList *list() const { return m_list; }
    QLabel *emptyLabel() const { return m_emptyLabel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuildSourcePicker();
    void refreshBody();

    AppState *m_appState;
    OpenEntry m_onOpenEntry;
    Source m_selectedSource;
    QList<Entry> m_stagedEntries;
    QList<Entry> m_shownEntries;
    QComboBox *m_sourcePicker;
    QLineEdit *m_searchField;
    QStackedWidget *m_body;
    QLabel *m_emptyLabel;
    PaneChooserNoteList *m_list;
};
