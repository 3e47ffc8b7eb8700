/*
 * Stands in for the user in tests: a request is answered at once from values the test set
 * beforehand, with no window shown. Most methods first append their request to a public list, so a
 * test can check afterwards what was asked. Single answers stay in force for repeated calls, while
 * queued ones are used up from the front and then fall back to a default.
 */
#include "RecordingUserInteraction.h"

#include <QAbstractItemModel>
#include <QTest>

RecordingUserInteraction::RecordingUserInteraction()
{
    UserInteraction::setCurrent(this);
}

RecordingUserInteraction::~RecordingUserInteraction()
{
    // Clears the current instance rather than restoring an earlier one, so recorders must not be
    // nested.
    UserInteraction::setCurrent(nullptr);
}

void RecordingUserInteraction::showAlert(const Alert &alert)
{
    // Recorded before the callback runs, so the callback already finds this alert in the list.
    alerts.append(alert);
    if (whileAlertShows)
        whileAlertShows();
}

bool RecordingUserInteraction::confirm(const Confirmation &c)
{
    confirmations.append(c);
    return confirmAnswer;
}

UserInteraction::SuppressibleAnswer RecordingUserInteraction::confirmSuppressible(const Confirmation &c)
{
    confirmations.append(c);
    return {confirmAnswer, suppressAnswer};
}

std::optional<QString> RecordingUserInteraction::chooseSaveFile(const FilePanel &panel)
{
    savePanels.append(panel);
    return saveAnswer;
}

QStringList RecordingUserInteraction::chooseOpenFiles(const FilePanel &panel, bool)
{
    openPanels.append(panel);
    return openAnswer;
}

std::optional<QColor> RecordingUserInteraction::chooseColor(const QColor &, const QString &)
{
    // The initial colour and title are not recorded; an unset answer reads as a cancelled panel.
    return colorAnswer;
}

std::optional<QFont> RecordingUserInteraction::chooseFont(const QFont &, const QString &)
{
    return fontAnswer;
}

std::optional<QString> RecordingUserInteraction::editLink(const LinkPanel &panel)
{
    linkPanels.append(panel);
    return linkAnswer;
}

std::optional<QString> RecordingUserInteraction::promptText(const TextPrompt &prompt)
{
    textPrompts.append(prompt);
    return textAnswer;
}

UserInteraction::ButtonAlertAnswer RecordingUserInteraction::runButtonAlert(const ButtonAlert &alert)
{
    buttonAlerts.append(alert);
    return buttonAnswers.isEmpty() ? ButtonAlertAnswer() : buttonAnswers.takeFirst();
}

std::optional<int> RecordingUserInteraction::chooseItem(const Choice &choice)
{
    choices.append(choice);
    // A list filling as the chooser shows is recorded once it has filled.
    if (QAbstractItemModel *model = choice.itemModel) {
        // Runs the event loop while waiting, so a model filled by queued events can progress. The
        // wait ends at the first row, and on a timeout the choice is kept without added rows.
        if (QTest::qWaitFor([model] { return model->rowCount() > 0; })) {
            for (int row = 0; row < model->rowCount(); ++row)
                choices.last().items.append(model->index(row, 0).data().toString());
        }
    }
    // A queued entry may itself be empty, which cancels one choice in the middle of a sequence.
    return choiceAnswers.isEmpty() ? std::nullopt : choiceAnswers.takeFirst();
}

void RecordingUserInteraction::beep()
{
    ++beeps;
}

bool RecordingUserInteraction::openUrl(const QUrl &url)
{
    openedUrls.append(url);
    return openUrlAnswer;
}

UserInteraction::Answer RecordingUserInteraction::ask(const Question &question)
{
    questions.append(question);
    if (!answers.isEmpty())
        return answers.takeFirst();
    // Button index 0, with -1 as the row when the question has no chooser.
    return {0, question.chooser ? question.chooser->selected : -1};
}

QStringList RecordingUserInteraction::questionTitles() const
{
    QStringList titles;
    for (const Question &question : questions)
        titles.append(question.title);
    return titles;
}
