#pragma once

#include "InspectorViewState.h"

#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteRecord.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class AppState;
class InspectorDocumentTab;
class InspectorTabPicker;
class InspectorTextPage;
class InspectorShapeTab;
class InspectorChartCard;
class QLabel;
class QScrollArea;
class QVBoxLayout;
struct Notification;

// What the Text and Document tabs show.
struct InspectorSelectionContext {
    enum class Kind { chartSelection, noteMetadata, folderMetadata, textSelection, empty };
    Kind kind = Kind::empty;
    std::optional<SelectedChartInfo> chart;
    std::optional<NoteRecord> note;
    std::optional<FolderRecord> folder;
};

// The inspector: the Text, Shape and Document tabs over one scroll area. It
// reads AppState and the editors' selection snapshots and never touches
// note text; its cards change notes only through AppState. Every section
// shares the one InspectorViewState.
class InspectorView final : public QWidget {
    Q_OBJECT
public:
    explicit InspectorView(AppState *appState, QWidget *parent = nullptr);
    ~InspectorView() override;

    InspectorViewState &state() { return m_state; }
    const InspectorViewState &state() const { return m_state; }
    AppState *appState() const { return m_appState; }

    void setPrimaryTab(InspectorPrimaryTab tab);
    // Recomputed from the tab, the stored snapshot and the selection.
    InspectorSelectionContext context() const;
    // The title of the selected note's folder or of the selected folder;
    // "None" for a note at the project root or without a selection.
    QString currentFolderName() const;
    // Replaces the version list with the note's history file, in file order.
    // The file is read beside the main thread: a long note's history would
    // hold the window at every save. Until it is in, another note's list is
    // not shown; versionSnapshotsLoaded() follows once it is.
    void loadVersionSnapshots(const QUuid &noteID);

    // Shows the page for the current context and brings it up to date.
    void refresh();

    // The pages, each built when first shown or asked for.
    InspectorDocumentTab *documentTab();
    InspectorTextPage *textPage();
    InspectorShapeTab *shapeTab();
    InspectorChartCard *chartCard();

signals:
    // The version list holds the history last asked for.
    void versionSnapshotsLoaded();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildPages();
    void addPage(QWidget *page);
    // The page in `page`, made from `arguments` and the pages' host when first asked for.
    template <typename Page, typename... Arguments>
    Page *builtOnce(Page *&page, Arguments &&...arguments);
    void handleSelectionSnapshot(const Notification &notification);
    void handleShapeSnapshot(const Notification &notification);
    void handleVersionHistoryChange(const Notification &notification);
    void handleSelectedNoteChanged();
    void logSelection(const QString &reason, const std::optional<QUuid> &selectedID) const;
    void showPage(QWidget *page);
    void refreshNotice();

    AppState *m_appState;
    InspectorViewState m_state;
    QScrollArea *m_scrollArea = nullptr;
    InspectorTabPicker *m_tabPicker = nullptr;
    QVBoxLayout *m_pages = nullptr;
    InspectorShapeTab *m_shapePage = nullptr;
    InspectorChartCard *m_chartPage = nullptr;
    InspectorTextPage *m_textPage = nullptr;
    QWidget *m_noticePage = nullptr;
    QLabel *m_noticeTitle = nullptr;
    QLabel *m_noticeIcon = nullptr;
    QLabel *m_noticeText = nullptr;
    QWidget *m_emptyPage = nullptr;
    InspectorDocumentTab *m_documentTab = nullptr;
    QWidget *m_currentPage = nullptr;
    bool m_refreshPending = false;
    // The version list's note, and the read that fills it last.
    std::optional<QUuid> m_versionSnapshotsNoteID;
    quint64 m_versionSnapshotsRead = 0;
};
