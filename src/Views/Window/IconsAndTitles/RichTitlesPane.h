#pragma once

#include <QByteArray>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class BinderTitleRichTextEditor;
class QLabel;
class QPushButton;

// The Titles tab of the Icons and Titles window: the rich title of the
// selected note, else folder, else project, edited in place and written back
// on every change with a plain name taken from it. The buttons format the
// title field directly and never take the focus from it.
class RichTitlesPane final : public QWidget {
    Q_OBJECT
public:
    explicit RichTitlesPane(AppState *appState, QWidget *parent = nullptr);

    // The item whose title is edited: note, else folder, else project.
    std::optional<QUuid> binderTitleEditorItemID() const;
    std::optional<QByteArray> binderTitleEditorRTF() const;
    QString binderTitleEditorPlain() const;

    // Drops the styling and keeps the plain name (the fallback name when blank).
    void clearRichTitle();
    // The title field takes the keyboard, so typing (a rename) goes straight in.
    void focusTitle();

    BinderTitleRichTextEditor *editor() const { return m_editor; }
    QPushButton *button(const QString &title) const;

public slots:
    void refresh();

private:
    enum class Target { note, folder, project };
    struct Selected {
        Target target;
        QUuid id;
    };

    QPushButton *addButton(const QString &title, const std::function<void()> &action);
    // The selection by ids alone, as every write chooses its target.
    std::optional<Selected> selectedTarget() const;
    void titleChanged(const QUuid &itemID, const QString &plain, const std::optional<QByteArray> &rtf);
    void write(const Selected &selected, const QString &plain, const std::optional<QByteArray> &rtf);
    void rebuildEditor();

    QPointer<AppState> m_appState;
    QList<QPushButton *> m_buttons;
    QPushButton *m_clearRichTitleButton = nullptr;
    QLabel *m_placeholder = nullptr;
    QWidget *m_editorHolder = nullptr;
    BinderTitleRichTextEditor *m_editor = nullptr;
};
