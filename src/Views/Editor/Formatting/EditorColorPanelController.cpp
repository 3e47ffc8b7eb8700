/*
 * Keeps one colour dialog and routes each colour picked in it to whatever was aimed at last. The
 * present functions record the target before the dialog comes forward, and the dialog's change
 * signal then leads to colorChanged, which reads that record in a fixed order: a well's callback
 * first, then a title, then a post for a note. Each presentation must therefore clear the targets
 * that rank above its own. Targets are held through QPointer, so a destroyed one reads as null.
 */
#include "EditorColorPanelController.h"

#include "EditorFormatNotifications.h"
#include "Views/Editor/TextView/EditorTextBridge.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/Pane/RichTitleEditing.h"

#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Widgets/DialogPartNames.h"
#include "Platform/Widgets/WindowOrdering.h"

#include <QColorDialog>

namespace {

void orderFront(QWidget *panel)
{
    panel->show();
    panel->raise();
    panel->activateWindow();
}

} // namespace

EditorColorPanelController &EditorColorPanelController::shared()
{
    // The instance is held by pointer and never deleted, so neither its destructor nor the
    // dialog's runs during static teardown at exit.
    static EditorColorPanelController *controller = new EditorColorPanelController;
    return *controller;
}

EditorColorPanelController::EditorColorPanelController(QObject *parent)
    : QObject(parent)
{
}

EditorColorPanelController::~EditorColorPanelController()
{
    // The dialog is created without a parent, so nothing else owns it; if it was never made, the
    // null pointer makes this a no-op.
    delete m_panel;
}

QColorDialog *EditorColorPanelController::panel()
{
    if (!m_panel) {
        m_panel = new QColorDialog;
        m_panel->setObjectName(QStringLiteral("Quillstead.ColorPanel"));
        m_panel->setWindowTitle(tr("Colors"));
        // Without buttons there is nothing to accept or cancel, so every change counts as soon as
        // it is made.
        m_panel->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog
                            | QColorDialog::NoButtons);
        m_panel->setModal(false);
        DialogPartNames::nameUnnamedParts(m_panel);
        connect(m_panel, &QColorDialog::currentColorChanged, this, [this](const QColor &color) {
            // Only the user's picks are reported, never the starting colour.
            if (!m_settingColor)
                colorChanged(color);
        });
    }
    return m_panel;
}

void EditorColorPanelController::present(Mode mode, const QColor &initialColor, const std::optional<QUuid> &targetNoteID)
{
    assertMainThread();
    // Stored ahead of the early return below, so mode() and targetNoteID() reflect the request
    // even when no text view is found.
    m_mode = mode;
    m_targetNoteID = targetNoteID;
    m_aimsAtTitle = false;
    m_titleTarget.clear();
    // colorChanged tests the well's callback first; one left over from a settings well would
    // swallow the colours meant for this note.
    releaseWell();

    QTextEdit *view = targetNoteID ? EditorTextBridge::textView(*targetNoteID) : nullptr;
    if (!view)
        view = EditorTextBridge::textView();
    if (!view)
        return;
    if (QWidget *window = view->window()) {
        WindowOrdering::makeKeyAndOrderFront(window);
        view->setFocus(Qt::OtherFocusReason);
    }

    QColorDialog *colorPanel = panel();
    // setCurrentColor emits currentColorChanged before it returns, so the flag has to be up around
    // the call; otherwise opening the panel would post the starting colour as a pick.
    m_settingColor = true;
    colorPanel->setCurrentColor(initialColor);
    m_settingColor = false;
    orderFront(colorPanel);
}

void EditorColorPanelController::presentForTitleEditor(RichTitleEditing *editor)
{
    assertMainThread();
    if (!editor)
        return;
    // Mode and note ID stay as they were, since the title branch of colorChanged returns before
    // reading them.
    releaseWell();
    m_aimsAtTitle = true;
    m_titleTarget = editor->titleTextView();
    orderFront(panel());
}

void EditorColorPanelController::presentForColorWell(QObject *well, const QColor &initialColor,
                                                     std::function<void(const QColor &)> apply)
{
    presentForTextView(well, initialColor, std::move(apply));
}

void EditorColorPanelController::presentForTextView(QObject *view, const std::optional<QColor> &initialColor,
                                                    std::function<void(const QColor &)> apply)
{
    assertMainThread();
    m_aimsAtTitle = false;
    m_titleTarget.clear();
    m_well = view;
    m_applyToWell = std::move(apply);
    QColorDialog *colorPanel = panel();
    if (initialColor) {
        m_settingColor = true;
        colorPanel->setCurrentColor(*initialColor);
        m_settingColor = false;
    }
    orderFront(colorPanel);
}

void EditorColorPanelController::handOverWell(const QObject *from, QObject *to, std::function<void(const QColor &)> apply)
{
    assertMainThread();
    // Only the owner currently served can pass the panel on; a call from an earlier owner changes
    // nothing, so it can't take the panel from a newer target.
    if (!servesWell(from) || !to)
        return;
    m_well = to;
    m_applyToWell = std::move(apply);
}

void EditorColorPanelController::releaseWell()
{
    m_well.clear();
    m_applyToWell = nullptr;
}

void EditorColorPanelController::colorChanged(const QColor &color)
{
    assertMainThread();
    // Tests the callback rather than the well: after the well is destroyed the callback remains,
    // so this branch still returns and the colour goes nowhere.
    if (m_applyToWell) {
        // A well that has gone away takes nothing, nor does a note.
        if (m_well && color.isValid())
            m_applyToWell(color);
        return;
    }
    if (m_aimsAtTitle) {
        // A title that has gone away takes nothing, and its colour must not
        // fall through to a note.
        if (auto *title = dynamic_cast<RichTitleEditing *>(m_titleTarget.data()))
            title->changeColor(color);
        return;
    }
    namespace Key = EditorFormatNotifications::UserInfoKey;
    QVariantMap userInfo;
    // With no target note the key is left out altogether instead of carrying a null ID.
    if (m_targetNoteID)
        userInfo.insert(Key::targetNoteID, QVariant::fromValue(*m_targetNoteID));
    if (m_mode == Mode::highlight) {
        userInfo.insert(Key::highlightNSColor, color);
        NotificationCenter::defaultCenter().post(EditorFormatNotifications::setHighlightNSColor, nullptr, userInfo);
    } else {
        userInfo.insert(Key::foregroundNSColor, color);
        NotificationCenter::defaultCenter().post(EditorFormatNotifications::setForegroundNSColor, nullptr, userInfo);
    }
}
