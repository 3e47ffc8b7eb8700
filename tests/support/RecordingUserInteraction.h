#pragma once

#include "Platform/UserInteraction.h"

#include <QList>

#include <functional>

// Records what would have been shown and answers from queued replies.
class RecordingUserInteraction final : public UserInteraction {
public:
    // Out of line, as every method: the members' list code is compiled once
    // in the test support rather than in each test that records.
    RecordingUserInteraction();
    ~RecordingUserInteraction() override;

    QList<Alert> alerts;
    // Run while an alert is up, as the event loop of a modal alert would run
    // what is due meanwhile.
    std::function<void()> whileAlertShows;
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
    // With an item model, `items` holds its rows once it has filled.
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

    void showAlert(const Alert &alert) override;
    bool confirm(const Confirmation &c) override;
    SuppressibleAnswer confirmSuppressible(const Confirmation &c) override;
    std::optional<QString> chooseSaveFile(const FilePanel &panel) override;
    QStringList chooseOpenFiles(const FilePanel &panel, bool multiple) override;
    std::optional<QColor> chooseColor(const QColor &initial, const QString &title) override;
    std::optional<QFont> chooseFont(const QFont &initial, const QString &title) override;
    std::optional<QString> editLink(const LinkPanel &panel) override;
    std::optional<QString> promptText(const TextPrompt &prompt) override;
    ButtonAlertAnswer runButtonAlert(const ButtonAlert &alert) override;
    std::optional<int> chooseItem(const Choice &choice) override;
    void beep() override;
    bool openUrl(const QUrl &url) override;
    Answer ask(const Question &question) override;
    // The titles of the questions asked, in order.
    QStringList questionTitles() const;
};
