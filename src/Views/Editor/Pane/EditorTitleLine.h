#pragma once

#include <QByteArray>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class BinderTitleRichTextEditor;

// The note's title above its text in the editor pane, edited in place with
// the binder's rich-title editor. Every edit goes straight to the note
// through AppState, so the binder shows it at once; the pane's draft title
// follows. The line is as wide as the text column and centred over it. An
// empty title shows the placeholder "Title".
class EditorTitleLine final : public QWidget {
    Q_OBJECT
public:
    // What the line reads of the pane on each update.
    struct Inputs {
        QUuid noteID;
        std::optional<QByteArray> titleRTF;
        // The plain title shown when there is no rich title.
        QString currentTitle;
        QColor textColor;
        // What the title is drawn on.
        QColor surfaceColor;
        // The pane's display zoom; clamped to 0.75…2.0 here.
        double displayZoom = 1.25;
    };

    // The pane's draft, which the line keeps in step with each edit.
    struct DraftHooks {
        std::function<bool()> currentDraftMatchesSelection;
        // Loads the draft of the selected note, keeping the find strip as it is.
        std::function<void()> syncDraftsFromSelection;
        // Sets the draft's note and title without marking it dirty.
        std::function<void(const QUuid &, const QString &)> setDraftTitle;
    };

    static constexpr int topPadding = 2;
    static constexpr int verticalInset = 1;
    // At least 20, and as tall as a line of the title font needs: the font's
    // pixels at 13 points run taller than the 20 of a 13-pixel font.
    static int editorHeight();

    EditorTitleLine(AppState *appState, DraftHooks hooks, QWidget *parent = nullptr);

    // A new note id reloads the title; the same id leaves the typed text alone.
    void update(const Inputs &inputs);
    BinderTitleRichTextEditor *editor() const { return m_editor; }

    // The stored plain title for what the editor holds: the text itself when it
    // has more than white space, else "Untitled".
    static QString storedTitle(const QString &plainText);
    static double clampedZoom(double zoom);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void titleChanged(const QUuid &noteID, const QString &plainText, const std::optional<QByteArray> &rtf);
    void layoutEditor();

    QPointer<AppState> m_appState;
    DraftHooks m_hooks;
    Inputs m_inputs;
    BinderTitleRichTextEditor *m_editor = nullptr;
};
