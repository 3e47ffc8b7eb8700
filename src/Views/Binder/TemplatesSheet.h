#pragma once

#include "Models/Templates/NoteTemplateRecord.h"

#include <QDialog>
#include <QList>
#include <QSet>

#include <functional>

class EditorContentUnavailableView;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

// The sheet in which the user picks the template a new note starts from,
// searches the templates by name or title and deletes old ones. It reads and
// deletes template files only: making the note is the presenter's work, and
// the sheet never closes itself: Escape asks the presenter as "Cancel" does,
// and the presenter ends the sheet with done().
class TemplatesSheet final : public QDialog {
    Q_OBJECT
public:
    using UseTemplateAction = std::function<void(const NoteTemplateRecord &)>;
    using CancelAction = std::function<void()>;

    TemplatesSheet(UseTemplateAction onUseTemplate, CancelAction onCancel, QWidget *parent = nullptr);

    const QList<NoteTemplateRecord> &templates() const { return m_templates; }
    // The templates whose name, else title, holds the trimmed query, case
    // ignored; all of them for a blank one.
    QList<NoteTemplateRecord> filteredTemplates() const;
    // Removes the files of the shown rows at those positions, then reloads.
    void deleteTemplates(const QSet<int> &positions);
    void reloadTemplates();

    QLineEdit *searchField() const { return m_searchField; }
    QListWidget *list() const { return m_list; }
    EditorContentUnavailableView *emptyView() const { return m_emptyView; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    bool showsEmptyState() const;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildList();
    void useRow(int row);
    void showRowMenu(const QPoint &position);

    UseTemplateAction m_onUseTemplate;
    CancelAction m_onCancel;
    QList<NoteTemplateRecord> m_templates;
    QLineEdit *m_searchField = nullptr;
    QStackedWidget *m_content = nullptr;
    QListWidget *m_list = nullptr;
    EditorContentUnavailableView *m_emptyView = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
