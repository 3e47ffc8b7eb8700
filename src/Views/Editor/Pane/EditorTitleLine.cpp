/*
 * Wraps the binder's title editor for use above the note text. update() turns the pane's inputs
 * into a description for that editor, and edits come back through its onChange callback to
 * titleChanged(), which brings the draft up to date and then the note in AppState. layoutEditor()
 * places the editor from the last inputs' zoom and the current width, so it runs after an update
 * and after a resize.
 */
#include "EditorTitleLine.h"

#include "Views/Binder/TitleEditor/BinderTitleEditorTextView.h"
#include "Views/Binder/TitleEditor/BinderTitleRichTextEditor.h"

#include "State/Workspace/AppState.h"
#include "Views/Window/KeyboardFocusRing.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QtMath>

#include <algorithm>

namespace {

// Both measures are for zoom 1 and scale together: 612 less 77 on either side leaves 458 for the
// title.
constexpr double columnWidth = 612;
constexpr double sideInset = 77;

QFont titleFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

EditorTitleLine::EditorTitleLine(AppState *appState, DraftHooks hooks, QWidget *parent)
    : QWidget(parent), m_appState(appState), m_hooks(std::move(hooks))
{
    setFixedHeight(topPadding + editorHeight());
    // Starts with an empty description; the note, font and callback arrive with the first
    // update().
    m_editor = new BinderTitleRichTextEditor(BinderTitleRichTextEditor::Description{}, this);
    m_editor->setAccessibleName(tr("Note title"));
    m_editor->setTextAccessibleName(tr("Note title"));
    m_editor->textView()->setPlaceholderText(tr("Title"));
    // Framed by nothing, the title showed only its caret when Tab reached it.
    m_editor->textView()->setProperty(KeyboardFocusRing::ringedTextProperty, true);
}

int EditorTitleLine::editorHeight()
{
    // One line, with a pixel to spare for a fallback font's deeper descent.
    const int line = qCeil(QFontMetricsF(titleFont()).height()) + 1;
    // A font height of 16.2 gives a line of 18 and a result of 20; a height of 19.6 gives 21 and a
    // result of 23.
    return std::max(20, line + 2 * verticalInset);
}

double EditorTitleLine::clampedZoom(double zoom)
{
    return std::clamp(zoom, 0.75, 2.0);
}

QString EditorTitleLine::storedTitle(const QString &plainText)
{
    // Trimming serves only the test: a title with spaces around it is stored with them.
    return plainText.trimmed().isEmpty() ? QStringLiteral("Untitled") : plainText;
}

void EditorTitleLine::update(const Inputs &inputs)
{
    m_inputs = inputs;
    BinderTitleRichTextEditor::Description description;
    description.itemID = inputs.noteID;
    description.rtfData = inputs.titleRTF;
    description.plainFallback = inputs.currentTitle;
    description.font = titleFont();
    description.textColor = inputs.textColor;
    description.surfaceColor = inputs.surfaceColor;
    description.editorHeight = editorHeight();
    description.textContainerVerticalInset = verticalInset;
    description.usesEditorFontSize = true;
    // Captured by value, so an edit reported late still goes to the note it was typed in, not to
    // the one m_inputs names by then.
    const QUuid noteID = inputs.noteID;
    description.onChange = [this, noteID](const QString &plain, const std::optional<QByteArray> &rtf) {
        titleChanged(noteID, plain, rtf);
    };
    m_editor->update(std::move(description));
    layoutEditor();
}

void EditorTitleLine::titleChanged(const QUuid &noteID, const QString &plainText, const std::optional<QByteArray> &rtf)
{
    const QString title = storedTitle(plainText);
    // The draft is loaded before its title is set; the other way round, loading could replace the
    // title just typed. Each hook may be left unset.
    if (m_hooks.currentDraftMatchesSelection && !m_hooks.currentDraftMatchesSelection() && m_hooks.syncDraftsFromSelection)
        m_hooks.syncDraftsFromSelection();
    if (m_hooks.setDraftTitle)
        m_hooks.setDraftTitle(noteID, title);
    if (m_appState)
        m_appState->updateNoteBinderTitle(noteID, title, rtf);
}

void EditorTitleLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutEditor();
}

void EditorTitleLine::layoutEditor()
{
    // A pane narrower than the zoomed line narrows it as it does the text column.
    const double zoom = std::min(clampedZoom(m_inputs.displayZoom), clampedZoom(width() / columnWidth));
    const double lineWidth = columnWidth * zoom;
    const double left = (width() - lineWidth) / 2.0 + sideInset * zoom;
    const double editorWidth = lineWidth - 2 * sideInset * zoom;
    m_editor->setGeometry(qRound(left), topPadding, qMax(0, qRound(editorWidth)), editorHeight());
}
