#pragma once

#include "Platform/UserInteraction.h"

#include <QList>

// Records what would have been shown and answers from queued replies.
class RecordingUserInteraction final : public UserInteraction {
public:
    RecordingUserInteraction() { UserInteraction::setCurrent(this); }
    ~RecordingUserInteraction() override { UserInteraction::setCurrent(nullptr); }

    QList<Alert> alerts;
    QList<Confirmation> confirmations;
    QList<FilePanel> savePanels;
    QList<FilePanel> openPanels;
    QList<QUrl> openedUrls;
    // What openUrl answers: false as with no browser to start.
    bool openUrlAnswer = true;
    QList<LinkPanel> linkPanels;
    QList<TextPrompt> textPrompts;
    QList<ButtonAlert> buttonAlerts;
    QList<Question> questions;
    QList<Choice> choices;
    int beeps = 0;

    bool confirmAnswer = true;
    bool suppressAnswer = false;
    std::optional<QString> saveAnswer;
    QStringList openAnswer;
    std::optional<QColor> colorAnswer;
    std::optional<QFont> fontAnswer;
    std::optional<QString> linkAnswer;
    std::optional<QString> textAnswer;
    // Answers of the button alerts, first first; once used up, each is
    // dismissed (-1). The text goes into the answer of an alert with a field.
    QList<ButtonAlertAnswer> buttonAnswers;
    // Answers to ask(), in order; once used up, the first button and the preselected row.
    QList<Answer> answers;
    // Taken from the front, one per choice; none left answers "cancelled".
    QList<std::optional<int>> choiceAnswers;

    void showAlert(const Alert &alert) override { alerts.append(alert); }
    bool confirm(const Confirmation &c) override { confirmations.append(c); return confirmAnswer; }
    SuppressibleAnswer confirmSuppressible(const Confirmation &c) override
    {
        confirmations.append(c);
        return {confirmAnswer, suppressAnswer};
    }
    std::optional<QString> chooseSaveFile(const FilePanel &panel) override { savePanels.append(panel); return saveAnswer; }
    QStringList chooseOpenFiles(const FilePanel &panel, bool) override { openPanels.append(panel); return openAnswer; }
    std::optional<QColor> chooseColor(const QColor &, const QString &) override { return colorAnswer; }
    std::optional<QFont> chooseFont(const QFont &, const QString &) override { return fontAnswer; }
    std::optional<QString> editLink(const LinkPanel &panel) override { linkPanels.append(panel); return linkAnswer; }
    std::optional<QString> promptText(const TextPrompt &prompt) override { textPrompts.append(prompt); return textAnswer; }
    ButtonAlertAnswer runButtonAlert(const ButtonAlert &alert) override
    {
        buttonAlerts.append(alert);
        return buttonAnswers.isEmpty() ? ButtonAlertAnswer() : buttonAnswers.takeFirst();
    }
    std::optional<int> chooseItem(const Choice &choice) override
    {
        choices.append(choice);
        return choiceAnswers.isEmpty() ? std::nullopt : choiceAnswers.takeFirst();
    }
    void beep() override { ++beeps; }
    bool openUrl(const QUrl &url) override
    {
        openedUrls.append(url);
        return openUrlAnswer;
    }
    Answer ask(const Question &question) override
    {
        questions.append(question);
        if (!answers.isEmpty())
            return answers.takeFirst();
        return {0, question.chooser ? question.chooser->selected : -1};
    }
    // The titles of the questions asked, in order.
    QStringList questionTitles() const
    {
        QStringList titles;
        for (const Question &question : questions)
            titles.append(question.title);
        return titles;
    }
};
