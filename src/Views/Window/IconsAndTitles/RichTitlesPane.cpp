/*
 * Edits the rich title of the selected note, else folder, else project, and writes each change
 * back to AppState. The constructor builds the buttons and the box; refresh() then reacts to list,
 * selection and palette changes by showing either the placeholder or the title field. That field
 * is built on the first refresh that finds a selection, fed with a fresh description on later
 * ones, and reports edits through onChange to titleChanged() and write(). The order of note,
 * folder, project is spelled out in several methods, which must agree or an edit would land on a
 * different item than the one shown.
 */
#include "RichTitlesPane.h"

#include "Platform/MainThread.h"
#include "Platform/Widgets/PaletteFollowing.h"
#include "State/Workspace/AppState.h"
#include "Utilities/RichText/BinderRTF.h"
#include "Views/Binder/TitleEditor/BinderTitleEditorFormattingMode.h"
#include "Views/Binder/TitleEditor/BinderTitleEditorTextView.h"
#include "Views/Binder/TitleEditor/BinderTitleRichTextEditor.h"
#include "Views/Editor/Formatting/EditorColorPanelController.h"
#include "Views/Editor/Formatting/EditorFontPanelController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// write() stores these as the item's real name when the typed one is blank, so they become data
// and not just display text.
const QString noteFallbackName = QStringLiteral("Untitled");
const QString folderFallbackName = QStringLiteral("Untitled folder");
const QString projectFallbackName = QStringLiteral("Untitled Project");

// The faint rounded box the title field sits in.
class TitleEditorBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The outline is 1 wide and centred on its path, so insetting the path by half a pixel
        // keeps the whole stroke inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, 0.06f));
        painter.strokePath(shape, QPen(QColor::fromRgbF(1, 1, 1, 0.10f), 1));
    }
};

// Trimming only decides whether the name is blank: "   " gives the fallback, while " Plan " is
// returned with its spaces.
QString nameOrFallback(const QString &plain, const QString &fallback)
{
    return plain.trimmed().isEmpty() ? fallback : plain;
}

} // namespace

RichTitlesPane::RichTitlesPane(AppState *appState, QWidget *parent) : QWidget(parent), m_appState(appState)
{
    assertMainThread();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto *caption = new QLabel(tr("Applies to the selected note, folder, or project. Use the font and color "
                                  "dialogs against the title field below."),
                               this);
    caption->setWordWrap(true);
    QFont captionFont = caption->font();
    // Two points below the normal size but never under 8: 13 gives 11, and 9 gives 8. A font sized
    // in pixels reports -1 here and also ends at 8.
    captionFont.setPointSizeF(std::max(captionFont.pointSizeF() - 2, 8.0));
    caption->setFont(captionFont);
    caption->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(caption);

    // Two rows, so every label reads at the window's smallest width.
    auto *formatRow = new QHBoxLayout;
    formatRow->setSpacing(10);
    // Looked up at each click, not once: the editor doesn't exist yet at this point, and
    // rebuildEditor() later deletes and replaces it, so a stored pointer would dangle.
    const auto titleView = [this]() -> BinderTitleEditorTextView * { return m_editor ? m_editor->textView() : nullptr; };
    // Turns a text view method into a click handler that does nothing while there is no editor.
    const auto onTitle = [titleView](void (BinderTitleEditorTextView::*action)()) {
        return [titleView, action] {
            if (BinderTitleEditorTextView *view = titleView())
                (view->*action)();
        };
    };
    // Both colour buttons open the same shared panel, so the mode is set on each click, before the
    // panel is presented.
    const auto colorPanel = [titleView](BinderTitleEditorFormattingMode::ColorMode mode) {
        return [titleView, mode] {
            BinderTitleEditorFormattingMode::setColorMode(mode);
            EditorColorPanelController::shared().presentForTitleEditor(titleView());
        };
    };
    for (QPushButton *button :
         {addButton(tr("Bold"), onTitle(&BinderTitleEditorTextView::toggleBold)),
          addButton(tr("Italic"), onTitle(&BinderTitleEditorTextView::toggleItalic)),
          addButton(tr("Underline"), onTitle(&BinderTitleEditorTextView::toggleUnderline)),
          addButton(tr("Show Fonts"), [titleView] { EditorFontPanelController::shared().present(titleView()); }),
          addButton(tr("Text Color"), colorPanel(BinderTitleEditorFormattingMode::ColorMode::foreground)),
          addButton(tr("Highlight"), colorPanel(BinderTitleEditorFormattingMode::ColorMode::highlight))})
        formatRow->addWidget(button);
    formatRow->addStretch(1);
    layout->addLayout(formatRow);
    auto *clearRow = new QHBoxLayout;
    clearRow->setSpacing(10);
    clearRow->addWidget(addButton(tr("Clear Highlight"), onTitle(&BinderTitleEditorTextView::clearHighlightSelection)));
    clearRow->addStretch(1);
    // Kept in a member because refresh() enables it only while something is selected.
    m_clearRichTitleButton = addButton(tr("Clear Rich Title"), [this] { clearRichTitle(); });
    clearRow->addWidget(m_clearRichTitleButton);
    layout->addLayout(clearRow);

    auto *box = new TitleEditorBox(this);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 12, 12, 12);
    m_placeholder = new QLabel(tr("Select a note, folder, or project."), box);
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setMinimumHeight(80);
    m_placeholder->setForegroundRole(QPalette::PlaceholderText);
    // The holder outlives the editor inside it. refresh() shows either this or the placeholder,
    // and rebuildEditor() can swap the editor without touching the rest of the layout.
    m_editorHolder = new QWidget(box);
    m_editorHolder->setFixedHeight(34);
    auto *holderLayout = new QVBoxLayout(m_editorHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(m_placeholder);
    boxLayout->addWidget(m_editorHolder);
    layout->addWidget(box);
    layout->addStretch(1);

    for (auto signal : {&AppState::notesChanged, &AppState::foldersChanged, &AppState::projectsChanged,
                        &AppState::selectedNoteIDChanged, &AppState::selectedFolderIDChanged,
                        &AppState::selectedProjectIDChanged})
        connect(appState, signal, this, &RichTitlesPane::refresh);
    // The field's text takes the pane's text colour, anew when the look changes.
    PaletteFollowing::follow(this, [this] { refresh(); });
}

// The caller puts the button in a layout. The title is also the key by which button() finds it
// again.
QPushButton *RichTitlesPane::addButton(const QString &title, const std::function<void()> &action)
{
    auto *button = new QPushButton(title, this);
    // A click leaves the title field the keyboard focus, so the actions reach
    // its selection (kept while a button has the focus, reached by Tab).
    button->setFocusPolicy(Qt::TabFocus);
    button->setAutoDefault(false);
    button->setAccessibleName(title);
    connect(button, &QPushButton::clicked, this, action);
    m_buttons.append(button);
    return button;
}

// Compares the displayed, translated text, so a caller has to pass the title as translated. Gives
// null when no button matches.
QPushButton *RichTitlesPane::button(const QString &title) const
{
    for (QPushButton *candidate : m_buttons) {
        if (candidate->text() == title)
            return candidate;
    }
    return nullptr;
}

// The most specific selection wins: with a note, its folder and its project all selected, the
// note's id is returned.
std::optional<QUuid> RichTitlesPane::binderTitleEditorItemID() const
{
    if (!m_appState)
        return std::nullopt;
    if (const std::optional<QUuid> note = m_appState->selectedNoteID())
        return note;
    if (const std::optional<QUuid> folder = m_appState->selectedFolderID())
        return folder;
    return m_appState->selectedProjectID();
}

// A selected note's title data is returned as it is, even when it has no rich title; the search
// does not go on to the folder for one.
std::optional<QByteArray> RichTitlesPane::binderTitleEditorRTF() const
{
    if (const std::optional<NoteRecord> note = m_appState ? m_appState->selectedNote() : std::nullopt)
        return note->titleRTF;
    if (const std::optional<FolderRecord> folder = m_appState ? m_appState->selectedFolder() : std::nullopt)
        return folder->titleRTF;
    if (m_appState && m_appState->selectedProjectID()) {
        for (const QuillProjectRecord &project : m_appState->projects()) {
            if (project.id == *m_appState->selectedProjectID())
                return project.titleRTF;
        }
    }
    return std::nullopt;
}

// A note with an empty title falls back to the plain text of its rich title, then to an empty
// string. Folders and projects give their stored name directly.
QString RichTitlesPane::binderTitleEditorPlain() const
{
    if (const std::optional<NoteRecord> note = m_appState ? m_appState->selectedNote() : std::nullopt)
        return note->title.isEmpty() ? BinderRTF::plainString(note->titleRTF).value_or(QString()) : note->title;
    if (const std::optional<FolderRecord> folder = m_appState ? m_appState->selectedFolder() : std::nullopt)
        return folder->name;
    if (m_appState && m_appState->selectedProjectID()) {
        for (const QuillProjectRecord &project : m_appState->projects()) {
            if (project.id == *m_appState->selectedProjectID())
                return project.name;
        }
    }
    return {};
}

// Same order as binderTitleEditorItemID(), but keeps the kind next to the id, since write() needs
// it to pick the AppState call.
std::optional<RichTitlesPane::Selected> RichTitlesPane::selectedTarget() const
{
    if (!m_appState)
        return std::nullopt;
    if (const std::optional<QUuid> note = m_appState->selectedNoteID())
        return Selected{Target::note, *note};
    if (const std::optional<QUuid> folder = m_appState->selectedFolderID())
        return Selected{Target::folder, *folder};
    if (const std::optional<QUuid> project = m_appState->selectedProjectID())
        return Selected{Target::project, *project};
    return std::nullopt;
}

// Without a selection this stops after switching to the placeholder; an editor built earlier stays
// alive but hidden, and is updated at the next selection.
void RichTitlesPane::refresh()
{
    const std::optional<QUuid> itemID = binderTitleEditorItemID();
    m_clearRichTitleButton->setEnabled(itemID.has_value());
    m_placeholder->setVisible(!itemID);
    m_editorHolder->setVisible(itemID.has_value());
    if (!itemID)
        return;
    BinderTitleRichTextEditor::Description description;
    description.itemID = *itemID;
    description.rtfData = binderTitleEditorRTF();
    description.plainFallback = binderTitleEditorPlain();
    QFont font = this->font();
    font.setPointSizeF(font.pointSizeF() + 1);
    font.setWeight(QFont::DemiBold);
    description.font = font;
    description.textColor = palette().color(QPalette::Text);
    description.editorHeight = 30;
    description.textContainerVerticalInset = 4;
    description.usesEditorFontSize = false;
    // The id is captured by value, so an edit names the item this description was made for and not
    // whatever is selected when it arrives.
    description.onChange = [this, id = *itemID](const QString &plain, const std::optional<QByteArray> &rtf) {
        titleChanged(id, plain, rtf);
    };
    if (m_editor) {
        m_editor->update(std::move(description));
    } else {
        m_editor = new BinderTitleRichTextEditor(std::move(description), m_editorHolder);
        m_editor->setTextAccessibleName(tr("Rich title"));
        m_editorHolder->layout()->addWidget(m_editor);
    }
}

// Checks the id against each selection level in turn. An edit made for folder F still reaches F
// after a note inside it is selected, because the note's id differs and the folder's matches. If
// no level matches, the edit is dropped.
void RichTitlesPane::titleChanged(const QUuid &itemID, const QString &plain, const std::optional<QByteArray> &rtf)
{
    // The selection may have moved on from the item the editor was built for.
    if (!m_appState)
        return;
    if (m_appState->selectedNoteID() == itemID)
        write({Target::note, itemID}, plain, rtf);
    else if (m_appState->selectedFolderID() == itemID)
        write({Target::folder, itemID}, plain, rtf);
    else if (m_appState->selectedProjectID() == itemID)
        write({Target::project, itemID}, plain, rtf);
}

// Expects m_appState to be alive, which both callers check first. Only the plain name gets a
// fallback; the rich data is passed on unchanged, and nullopt means the item has no rich title.
void RichTitlesPane::write(const Selected &selected, const QString &plain, const std::optional<QByteArray> &rtf)
{
    switch (selected.target) {
    case Target::note:
        m_appState->updateNoteBinderTitle(selected.id, nameOrFallback(plain, noteFallbackName), rtf);
        return;
    case Target::folder:
        m_appState->updateFolderBinderTitle(selected.id, nameOrFallback(plain, folderFallbackName), rtf);
        return;
    case Target::project:
        // No icon name: the project keeps its icon.
        m_appState->updateProjectMetadata(selected.id, nameOrFallback(plain, projectFallbackName), rtf, std::nullopt);
        return;
    }
}

void RichTitlesPane::clearRichTitle()
{
    const std::optional<Selected> selected = selectedTarget();
    if (!selected)
        return;
    // The plain name is read before the write drops the rich data. That matters for a note with an
    // empty title: if its styled text reads "Plan", "Plan" is stored as its name.
    write(*selected, binderTitleEditorPlain(), std::nullopt);
    // Has to follow the write, because the new field is filled from what AppState holds at that
    // moment.
    rebuildEditor();
}

void RichTitlesPane::focusTitle()
{
    if (m_editor)
        m_editor->textView()->setFocus(Qt::OtherFocusReason);
}

void RichTitlesPane::rebuildEditor()
{
    // The field never reloads the item it shows, so the unstyled title needs
    // a field of its own.
    delete m_editor;
    // A null pointer sends refresh() down the branch that creates an editor; left as it was,
    // refresh() would call update() on a deleted widget.
    m_editor = nullptr;
    refresh();
}
