#pragma once

#include "Views/Binder/Rows/BinderTitleCache.h"
#include "OutlineListModel.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppState;
struct NoteRecord;
class OutlineIconView;
class OutlineListView;
class QLabel;

// What the project and folder outline pages share: a header with an icon,
// a title and a count line, a faint divider, and the list of rows. A click
// on a row selects its folder or note through AppState; note rows offer the
// main-editor and floating-editor menu. The page keeps no state of its own.
class OutlinePageView : public QWidget {
    Q_OBJECT
public:
    static constexpr int headerIconSize = 22;

    OutlineListModel *model() const { return m_model; }
    OutlineListView *listView() const { return m_list; }
    OutlineIconView *headerIcon() const { return m_headerIcon; }
    QString headerTitle() const { return m_headerTitle; }
    QString headerCountLine() const { return m_headerCountLine; }

    // Runs a pending rebuild of the rows and the header now.
    void ensureCurrent();

protected:
    OutlinePageView(AppState *appState, QWidget *parent);

    // Called once by the page's constructor: the rows and whether a row can
    // be dragged within its section. The header follows every rebuild.
    void setUpList(OutlineListModel::RowBuilder builder, bool reorderable, OutlineListModel::RowCompleter completer = {});
    void setHeader(const std::optional<QString> &iconName, const QString &fallbackSymbol, const QString &title,
                   const QString &countLine);
    AppState *appState() const;
    // Kept across rebuilds, so each rich title is read once.
    BinderTitleCache &titleCache() const { return m_titleCache; }
    // A note's row with its icon and pin, its title and preview pending: the
    // page's row completer fills them in with completeNoteRow() (the store's
    // body starts may still be on their way).
    static OutlineRow pendingNoteRow(const NoteRecord &note, int depth, int section, int offset);
    // With `withTitle` its title (the rich title else the list title), and
    // with `withPreview` its preview, read from the store at once while every
    // note's is still on its way.
    static void completeNoteRow(OutlineRow &row, const AppState &state, const NoteRecord &note, bool withTitle,
                                bool withPreview, BinderTitleCache &titles);
    // "2 folders, 1 note" (or "2 subfolders, 1 note"); `whenEmpty` for none.
    static QString countLine(int folders, int notes, const QString &whenEmpty, bool subfolders = false);

    virtual void refreshHeader() = 0;
    virtual void moveRows(int section, const QSet<int> &fromOffsets, int toOffset);

    void changeEvent(QEvent *event) override;

private:
    void activateRow(int row);
    void showRowMenu(int row, const QPoint &globalPosition);
    void applyCountLineColor();

    QPointer<AppState> m_appState;
    mutable BinderTitleCache m_titleCache;
    OutlineIconView *m_headerIcon = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_countLabel = nullptr;
    QString m_headerTitle;
    QString m_headerCountLine;
    OutlineListModel *m_model = nullptr;
    OutlineListView *m_list = nullptr;
};
