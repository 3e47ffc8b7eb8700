/*
 * Settles an import's title against the open project's notes. A free title comes straight back; a
 * taken one raises an alert, and choosing to rename leads into a loop of prompts that ends with a
 * free name or when the user gives up. An absent result tells the caller to import nothing,
 * whether the user cancelled or the existing note was opened instead.
 */
#include "PaneDuplicateTitleResolution.h"

#include "Platform/UserInteraction.h"
#include "State/Workspace/AppState.h"
#include "State/Panes/PaneNavigationEntry.h"

namespace {

const QString duplicateTitle = QStringLiteral("A file with this name already exists in this project.");

} // namespace

PaneDuplicateTitleResolution::Texts PaneDuplicateTitleResolution::pdfTexts()
{
    return {QStringLiteral("Do you want to rename the imported PDF or open the existing version?"),
            QStringLiteral("Rename PDF"), QStringLiteral("Enter a unique name for the imported PDF.")};
}

PaneDuplicateTitleResolution::Texts PaneDuplicateTitleResolution::clipboardTexts()
{
    return {QStringLiteral("Do you want to rename the imported clipboard content or open the existing version?"),
            QStringLiteral("Rename Clipboard Import"), QStringLiteral("Enter a unique name for the imported content.")};
}

PaneDuplicateTitleResolution::PaneDuplicateTitleResolution(const AppState &appState, Texts texts,
                                                           OpenEntry onOpenEntry)
    : m_appState(appState), m_texts(std::move(texts)), m_onOpenEntry(std::move(onOpenEntry))
{
}

std::optional<QString> PaneDuplicateTitleResolution::resolveDuplicateTitle(const QString &title) const
{
    const std::optional<NoteRecord> existing = m_appState.existingNoteInCurrentProject(title);
    if (!existing)
        return title;
    UserInteraction::ButtonAlert alert;
    alert.title = duplicateTitle;
    alert.message = m_texts.duplicateMessage;
    alert.buttons = {QStringLiteral("Rename"), QStringLiteral("Open Existing Version"), QStringLiteral("Cancel")};
    // The cases follow the order of alert.buttons; any index other than 0 and 1, Cancel's
    // included, abandons the import.
    switch (UserInteraction::current().runButtonAlert(alert).buttonIndex) {
    case 0:
        return promptForRenamedTitle(title);
    case 1:
        m_onOpenEntry(PaneNavigationEntry::file(*existing, QStringLiteral("Current Project")));
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<QString> PaneDuplicateTitleResolution::promptForRenamedTitle(const QString &defaultTitle) const
{
    // The first prompt offers the taken title unchanged, so accepting it as it stands only brings
    // a second prompt.
    QString suggestion = defaultTitle;
    // One fresh prompt per taken name, as long as the user keeps trying.
    for (;;) {
        UserInteraction::ButtonAlert alert;
        alert.title = m_texts.renameTitle;
        alert.message = m_texts.renameMessage;
        alert.buttons = {QStringLiteral("Import"), QStringLiteral("Cancel")};
        alert.textField = suggestion;
        const UserInteraction::ButtonAlertAnswer answer = UserInteraction::current().runButtonAlert(alert);
        if (answer.buttonIndex != 0)
            return std::nullopt;
        // Trimmed before both tests, so a name of blanks counts as empty and ends the import as
        // Cancel does.
        const QString name = answer.text.trimmed();
        if (name.isEmpty())
            return std::nullopt;
        if (!m_appState.existingNoteInCurrentProject(name))
            return name;
        UserInteraction::current().beep();
        // Built on the name just typed, so the suffix piles up: with "Plan" and "Plan Copy" both
        // taken, the third prompt offers "Plan Copy Copy".
        suggestion = name + QStringLiteral(" Copy");
    }
}
