#pragma once

#include "Models/Store/ProjectSearchResult.h"
#include "Utilities/Painting/BackdropBlur.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class AppState;
class CoalescedCall;
class QLabel;
class QListView;
class QuillsteadProjectSearchModel;

// The floating "Binder Search" panel over the workspace: the notes and
// folders whose names hold the project-search query, shown while the trimmed
// query is not empty. It never takes the keyboard, so typing stays in the
// binder's search field. Choosing a row opens the note, or shows, selects and
// focuses the folder in the binder, and empties the query, which closes it.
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

    QPointer<AppState> m_appState;
    QPointer<QuillsteadProjectSearchModel> m_projectSearch;
    QListView *m_list = nullptr;
    QLabel *m_emptyNote = nullptr;
    QWidget *m_shadow = nullptr;
    CoalescedCall *m_refresh = nullptr;
    QList<ProjectSearchResult> m_results;
    BackdropBlur m_blur;
};
