#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class BinderTitleEditorTextView;

// The one-band rich-text editor of a note, folder or project title. It shows
// the stored RTF (or a plain fallback), reports every edit as plain text and
// RTF, and never writes a record itself. While one item is shown, nothing
// overwrites what the user is typing in it (nor the echo of its own edits);
// while it is not being typed in, a title written elsewhere (another title
// editor) reloads, and a new item id always does, so the field never writes
// over a title it has not shown.
class BinderTitleRichTextEditor final : public QWidget {
    Q_OBJECT
public:
    struct Description {
        QUuid itemID;
        std::optional<QByteArray> rtfData;
        QString plainFallback;
        QFont font;
        // Draws runs without a colour and new typing; never written into the title.
        QColor textColor;
        int editorHeight = 20;
        int textContainerVerticalInset = 1;
        bool usesEditorFontSize = false;
        // Plain text of the whole title and its RTF (absent for an empty title).
        std::function<void(const QString &, const std::optional<QByteArray> &)> onChange;
        // What the title is drawn on (a note's page), which its placeholder
        // reads on; the field's own base colour when not given.
        QColor surfaceColor;
    };

    explicit BinderTitleRichTextEditor(Description description, QWidget *parent = nullptr);

    void update(Description description);
    // The name its text field is announced by (several title fields can share a window).
    void setTextAccessibleName(const QString &name);
    BinderTitleEditorTextView *textView() const { return m_textView; }
    std::optional<QUuid> loadedID() const { return m_loadedID; }

private:
    void apply(bool reload);
    void reportChange();

    Description m_description;
    BinderTitleEditorTextView *m_textView = nullptr;
    std::optional<QUuid> m_loadedID;
    bool m_loading = false;
    // Set while an edit is reported: updates then are its echo.
    bool m_reporting = false;
    // The RTF of the last edit reported for the item shown: an update that
    // carries it is that edit's echo, however late it comes.
    std::optional<std::optional<QByteArray>> m_reportedRTF;
};
