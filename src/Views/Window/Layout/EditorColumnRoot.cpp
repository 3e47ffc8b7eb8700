#include "EditorColumnRoot.h"

#include "Platform/UserDefaults.h"
#include "Platform/Widgets/FocusChain.h"
#include "State/Workspace/AppState.h"
// Complete before the pane's header, whose getters hand it out.
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Editor/Pane/EditorPaneSettings.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/Formatting/FormattingToolbar.h"
#include "Views/Editor/Formatting/FormattingToolbarCommands.h"

#include <QResizeEvent>

#include <cmath>

namespace {

const QString &showToolbarKey = EditorPaneSettings::showFormattingToolbar;
const QString &editorModeKey = EditorPaneSettings::editorMode;

// The editor pane sits this far up under the toolbar.
constexpr int toolbarOverlap = 4;

} // namespace

EditorColumnRoot::EditorColumnRoot(AppState *appState, TeleprompterController *teleprompter, QWidget *parent)
    : QWidget(parent), m_appState(appState)
{
    setObjectName(QStringLiteral("EditorColumnRoot"));
    // The bar serves the selected note: its font picks format that note and
    // leave the editor defaults alone. It takes a new selection before the
    // pane reloads, so it follows the new note's first selection snapshot.
    m_toolbar = new FormattingToolbar(appState, appState->selectedNoteID(), this);
    connect(appState, &AppState::selectedNoteIDChanged, m_toolbar,
            [this] { m_toolbar->commands()->setTargetNoteID(m_appState->selectedNoteID()); });
    m_editorPane = new EditorPaneView(appState, this, teleprompter);
    m_toolbar->raise();
    // Above the note, the bar would come before its title and text for Tab.
    FocusChain::setParts(this, [this] { return QList<QWidget *>{m_editorPane, m_toolbar}; });

    connect(appState, &AppState::selectedNoteIDChanged, this, &EditorColumnRoot::updateToolbarVisibility);
    connect(appState, &AppState::notesChanged, this, &EditorColumnRoot::updateToolbarVisibility);
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == showToolbarKey || key == editorModeKey)
            updateToolbarVisibility();
    });
    updateToolbarVisibility();
}

EditorColumnRoot::~EditorColumnRoot()
{
    // The pane writes its last draft while the children go, after the toolbar
    // this column's store handlers use.
    if (m_appState)
        disconnect(m_appState, nullptr, this, nullptr);
}

bool EditorColumnRoot::shouldShowFormattingToolbar() const
{
    if (!EditorPaneSettings::boolValue(showToolbarKey) || !EditorPaneSettings::editsRichText())
        return false;
    const std::optional<NoteRecord> note = m_appState ? m_appState->selectedNote() : std::nullopt;
    return !(note && note->isEmbeddedPDF());
}

void EditorColumnRoot::syncRogueEditorPreferredSize(const QSizeF &size)
{
    if (!m_appState || size.width() <= 200 || size.height() <= 200)
        return;
    const QSizeF stored = m_appState->rogueEditorPreferredSize();
    // Layout jitter of a point or less is not worth a change.
    if (std::fabs(size.width() - stored.width()) > 1 || std::fabs(size.height() - stored.height()) > 1)
        m_appState->setRogueEditorPreferredSize(size);
}

void EditorColumnRoot::updateToolbarVisibility()
{
    const bool show = shouldShowFormattingToolbar();
    if (m_toolbar->isHidden() != show)
        return;
    m_toolbar->setVisible(show);
    layoutChildren();
}

void EditorColumnRoot::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
    syncRogueEditorPreferredSize(QSizeF(event->size()));
}

void EditorColumnRoot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    syncRogueEditorPreferredSize(QSizeF(size()));
}

void EditorColumnRoot::layoutChildren()
{
    // The split view holds the column to the editor's minimum width.
    int top = 0;
    if (!m_toolbar->isHidden()) {
        const int toolbarHeight = m_toolbar->sizeHint().height();
        m_toolbar->setGeometry(0, 0, width(), toolbarHeight);
        top = toolbarHeight - toolbarOverlap;
    }
    m_editorPane->setGeometry(0, top, width(), height() - top);
}
