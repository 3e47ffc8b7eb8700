#pragma once

#include "RichTextViewInputs.h"

#include <QObject>
#include <QPointer>
#include <QTextCharFormat>

#include <memory>
#include <optional>

class DeferredRichContent;
class DocumentArrival;
class EditorCommandRouter;
class LinkTextAppearance;
class MarkdownSyntaxHighlighter;
class QuillsteadTextView;
class QTextDocument;
namespace AttachmentManager {
class PartialAttributedString;
}

// The one object that lives as long as a note editor's text view: it loads the
// note's stored content into the view, reports edits and typing-format changes
// back through the inputs' callbacks, and owns the editor's command observers.
//
// Loading picks the best stored form: in "Rich Text" mode the rich-content
// payload, else the RTF, else the plain text; the other modes always use the
// plain text. Between reloads the text in the view is the truth.
class RichTextViewCoordinator final : public QObject {
    Q_OBJECT
public:
    using Inputs = RichTextViewInputs;

    explicit RichTextViewCoordinator(Inputs inputs, QObject *parent = nullptr);
    ~RichTextViewCoordinator() override;

    const Inputs &parent() const { return m_parent; }
    QuillsteadTextView *textView() const { return m_textView; }
    void setTextView(QuillsteadTextView *view);

    // A reload is needed unless the same note is loaded in the same mode.
    bool needsReload(const Inputs &inputs) const;
    // Records the inputs, configures the view and reloads or merges the content.
    void applyParent(Inputs inputs, bool reloadContent);

    void installFormatObserversIfNeeded();
    void removeFormatObservers();
    EditorCommandRouter *router() const { return m_router; }

    std::optional<QUuid> loadedNoteID() const { return m_loadedNoteID; }
    std::optional<QString> appliedEditorMode() const { return m_appliedEditorMode; }

    // The typing format of a freshly loaded text: the editor font and text
    // colour with the last character's format laid over them.
    static QTextCharFormat documentTypingAttributes(const QTextDocument &text, const Inputs &inputs);
    // Adds the editor font, and in rich text the text colour, where the format lacks them.
    static QTextCharFormat normalizedTypingAttributes(const QTextCharFormat &format, const Inputs &inputs);

    void emitChange();
    void emitTypingAttributesChange();

private:
    void reload();
    // Colours the text while the mode is exactly "Markdown"; gone in the other modes.
    void updateMarkdownHighlighter();
    // Reads the last reported content before the text it reads changes
    // without a report (a reload) or goes away.
    void freezeReportedRichContent();
    // Before the view shows another text: a long note's report whose forms
    // are still readied keeps its document, and the view is given a new
    // one, so the rest is readied a part per turn as before; any other
    // report is frozen.
    void setReportedRichContentAside();
    void mergeTypingAttributes();
    void loadText();
    // Gives the document its undo back once it is loaded.
    static void endLoading(QTextDocument *document, bool undo);
    // Builds the rest of a note shown in part over the next turns.
    void startArrival(std::unique_ptr<AttachmentManager::PartialAttributedString> rest, bool undo);
    void stopArrival();
    std::optional<QByteArray> encodedTypingAttributes() const;

    void textDidChange();
    void selectionDidChange();
    void typingAttributesDidChange();

    Inputs m_parent;
    QPointer<QuillsteadTextView> m_textView;
    std::optional<QUuid> m_loadedNoteID;
    quint64 m_loadedContentGeneration = 0;
    std::optional<QString> m_appliedEditorMode;
    std::optional<QString> m_lastMergedFontName;
    std::optional<double> m_lastMergedFontSize;
    std::optional<QString> m_lastEditorMode;
    std::optional<QByteArray> m_lastEmittedTypingAttributesData;
    EditorCommandRouter *m_router = nullptr;
    LinkTextAppearance *m_linkAppearance = nullptr;
    QPointer<MarkdownSyntaxHighlighter> m_markdownHighlighter;
    std::shared_ptr<DeferredRichContent> m_reportedRichContent;
    bool m_loading = false;
    QPointer<DocumentArrival> m_arrival;
    bool m_undoAfterArrival = true;
    // The typing format was read from the end of a note still arriving.
    bool m_typingFromDocument = false;
    bool m_stepRestored = false;
};
