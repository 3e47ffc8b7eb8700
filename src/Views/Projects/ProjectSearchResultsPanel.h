#pragma once

#include "Models/Store/ProjectSearchResult.h"
#include "Utilities/Painting/BackdropBlur.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class AppState;
class CoalescedCall;
class QLabel;
class QLineEdit;
class QListView;
class QuillsteadProjectSearchModel;

// The floating "Binder Search" panel over the workspace: the notes and
// folders whose names hold the project-search query, shown while the trimmed
// query is not empty. A click leaves the keyboard in the binder's search
// field, where typing goes on; the keyboard reaches the rows from the field.
// Choosing a row opens the note, or shows, selects and focuses the folder in
// the binder, and empties the query, which closes it.
class ProjectSearchResultsPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxShownResults = 60;
    static constexpr int maxWidth = 520;
    static constexpr int maxHeight = 280;
    static constexpr int topPadding = 68;

    // `parent` is the workspace the panel floats over; the panel places itself
    // there and follows its size.
    ProjectSearchResultsPanel(AppState *appState, QuillsteadProjectSearchModel *projectSearch, QWidget *parent);

    static QString searchResultTitle(const ProjectSearchResult &result);
    static QString searchResultSubtitle(const ProjectSearchResult &result);

    // The rows on show, best first.
    const QList<ProjectSearchResult> &shownResults() const { return m_results; }
    QListView *resultsView() const { return m_list; }
    // "No matching …", shown while the query finds nothing.
    QLabel *emptyNote() const { return m_emptyNote; }
    void openSearchResult(const ProjectSearchResult &result);
    // The binder's search field: Down there moves the keyboard into the
    // results, which Tab reaches right after it; Return opens the row with
    // the keyboard and Escape goes back to the field.
    void setSearchField(QLineEdit *field);

signals:
    // A note opened from the results by keyboard; the keyboard is to go to it.
    void noteOpenedFromKeyboard(const QUuid &noteID);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void followQuery();
    void refreshResults();
    void place();
    // Announced as it appears.
    void showEmptyNote(bool shown);
    QRect headerRect() const;
    void enterResults();
    // The keyboard back to the search field, or the results closed without one.
    void returnToField();

    QPointer<AppState> m_appState;
    QPointer<QuillsteadProjectSearchModel> m_projectSearch;
    QPointer<QLineEdit> m_searchField;
    QListView *m_list = nullptr;
    QLabel *m_emptyNote = nullptr;
    QWidget *m_shadow = nullptr;
    CoalescedCall *m_refresh = nullptr;
    QList<ProjectSearchResult> m_results;
    BackdropBlur m_blur;
};
