#pragma once

#include "Platform/UserInteraction.h"

#include <QPointer>
#include <QStringList>

class QDialog;
class QWidget;

// The real dialogs: message boxes, file, colour and font dialogs, the desktop.
// Every one shows in its turn (AlertTurn): one at a time, holding the keyboard.
class DialogUserInteraction final : public UserInteraction {
public:
    // Dialogs are parented to the active window, or to `fallbackParent`.
    void setFallbackParent(QWidget *parent) { m_fallbackParent = parent; }

    void showAlert(const Alert &alert) override;
    bool confirm(const Confirmation &confirmation) override;
    SuppressibleAnswer confirmSuppressible(const Confirmation &confirmation) override;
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

private:
    QWidget *parentWidget() const;
    // Modal, once no other dialog is up.
    int run(QDialog &dialog) const;
    SuppressibleAnswer runConfirmation(const Confirmation &confirmation, bool withSuppression);
    // A panel without a folder of its own opens where the last one left off,
    // else in Documents, never in the process's working folder.
    QString startDirectory(const FilePanel &panel) const;
    void rememberDirectory(const QString &chosenPath);

    QPointer<QWidget> m_fallbackParent;
    QString m_lastDirectory;
    // The alerts up or waiting, by title and message.
    QStringList m_alertsUnanswered;
};
