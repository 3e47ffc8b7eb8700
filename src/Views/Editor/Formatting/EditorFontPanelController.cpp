/*
 * Aims one font dialog at a text view and turns each pick into a difference from the font shown
 * before it. present sets the target, loads the view's font silently and records the baseline;
 * fontChanged then compares against that baseline, moves it forward and hands the difference to
 * the title or note.
 */
#include "EditorFontPanelController.h"

#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/Pane/RichTitleEditing.h"

#include "Platform/MainThread.h"
#include "Platform/Widgets/DialogPartNames.h"
#include "Platform/Widgets/WindowOrdering.h"

#include <QFontDialog>

EditorFontPanelController &EditorFontPanelController::shared()
{
    static EditorFontPanelController *controller = new EditorFontPanelController;
    return *controller;
}

EditorFontPanelController::EditorFontPanelController(QObject *parent)
    : QObject(parent)
{
}

EditorFontPanelController::~EditorFontPanelController()
{
    delete m_panel;
}

QFontDialog *EditorFontPanelController::panel()
{
    if (!m_panel) {
        m_panel = new QFontDialog;
        m_panel->setObjectName(QStringLiteral("Quillstead.FontPanel"));
        m_panel->setWindowTitle(tr("Fonts"));
        m_panel->setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::NoButtons);
        m_panel->setModal(false);
        DialogPartNames::nameUnnamedParts(m_panel);
        connect(m_panel, &QFontDialog::currentFontChanged, this, [this](const QFont &font) {
            // Loading the view's font in present also emits this signal; unguarded, it would be
            // applied to the view as a change measured from an outdated baseline.
            if (!m_settingFont)
                fontChanged(font);
        });
    }
    return m_panel;
}

void EditorFontPanelController::present(QTextEdit *view)
{
    assertMainThread();
    if (!view)
        return;
    m_target = view;
    if (QWidget *window = view->window()) {
        WindowOrdering::makeKeyAndOrderFront(window);
        view->setFocus(Qt::OtherFocusReason);
    }
    QFontDialog *fontPanel = panel();
    m_settingFont = true;
    fontPanel->setCurrentFont(QuillsteadTextView::currentFont(view));
    m_settingFont = false;
    // What the panel shows, which may be a substitute of the view's font: the
    // user's changes are measured against it.
    m_shownFont = fontPanel->currentFont();
    fontPanel->show();
    fontPanel->raise();
    fontPanel->activateWindow();
}

void EditorFontPanelController::fontChanged(const QFont &font)
{
    // The baseline advances with every pick, even when the view is gone. Going from 12 to 14 and
    // then 16 points yields the changes 12 to 14 and 14 to 16, not 12 to 16.
    const FontConversion change = FontConversion::between(m_shownFont, font);
    m_shownFont = font;
    if (!m_target)
        return;
    // The title interface is tried first, through dynamic_cast because the target is held as a
    // plain QTextEdit; a view that is neither kind ignores the change.
    if (auto *title = dynamic_cast<RichTitleEditing *>(m_target.data()))
        title->changeFont(change);
    else if (auto *note = qobject_cast<QuillsteadTextView *>(m_target))
        note->changeFont(change);
}
