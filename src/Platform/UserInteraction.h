#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QAbstractItemModel;
class QObject;

// What the user must see or answer. Stores and views ask through this, so the
// widgets build uses real dialogs and tests use a recording double.
class UserInteraction {
public:
    enum class AlertStyle { Informational, Warning, Critical };

    struct Alert {
        QString title;
        QString message;
        AlertStyle style = AlertStyle::Warning;
    };

    struct Confirmation {
        QString title;
        QString message;
        QString confirmLabel;
        QString cancelLabel;
        bool destructive = false;
        AlertStyle style = AlertStyle::Warning;
        // The window the question is about: the prompt is modal to it alone.
        // Without one it is application-modal.
        QObject *window = nullptr;
    };

    // A confirmation with a "do not show this again" box: whether the user
    // confirmed, and whether the box was ticked, whichever button closed it.
    struct SuppressibleAnswer {
        bool confirmed = false;
        bool suppress = false;
    };

    struct FilePanel {
        QString title;
        QString directory;
        QString suggestedName;
        QStringList nameFilters; // "PDF (*.pdf)"
    };

    // The link panel: the address of a link, for the selection or the link at the caret.
    struct LinkPanel {
        QString title;
        QString url;
    };

    // A line of text asked for in an alert with an accept and a cancel button.
    struct TextPrompt {
        QString title;
        QString message;
        QString placeholder;
        QString acceptLabel;
        QString cancelLabel;
        // What the field holds when the prompt opens.
        QString text;
    };

    // An alert whose buttons keep the order given, the first being the
    // confirming one; with `textField` set it also holds a line of text
    // (260 × 22 points) that starts with that value.
    struct ButtonAlert {
        QString title;
        QString message;
        QStringList buttons;
        std::optional<QString> textField;
        AlertStyle style = AlertStyle::Informational;
    };

    // The index of the button chosen (-1 when the alert was dismissed
    // otherwise), and the field's text, untrimmed.
    struct ButtonAlertAnswer {
        int buttonIndex = -1;
        QString text;
    };

    // A list to pick one entry from, shown between a question's text and its buttons.
    struct Chooser {
        QString label;
        QStringList items;
        int selected = 0;
        int width = 260;
    };

    // A question with one to three buttons, in order; the first is the default.
    struct Question {
        QString title;
        QString message;
        AlertStyle style = AlertStyle::Informational;
        QStringList buttons;
        std::optional<Chooser> chooser;
    };

    // The index of the button that answered, and the chooser's row (-1 without one).
    struct Answer {
        int button = 0;
        int chosenRow = -1;
    };

    // One item picked from a list in an alert with a confirm and a cancel
    // button; the first item starts selected.
    struct Choice {
        QString title;
        QString message;
        QStringList items;
        QString confirmLabel;
        QString cancelLabel;
        // Where set, the items are this list's rows instead, and the index
        // answered is a row. It may fill after the chooser shows (its first
        // row is then selected), and the caller keeps it until the answer;
        // while it is empty `waitingText` shows and nothing can be chosen;
        // keys typed meanwhile choose among the rows once they arrive.
        QAbstractItemModel *itemModel = nullptr;
        QString waitingText = {};
    };

    virtual ~UserInteraction() = default;

    virtual void showAlert(const Alert &alert) = 0;
    virtual bool confirm(const Confirmation &confirmation) = 0;
    // Without a box of its own, a plain confirmation that is never suppressed.
    virtual SuppressibleAnswer confirmSuppressible(const Confirmation &confirmation)
    {
        return {confirm(confirmation), false};
    }
    virtual std::optional<QString> chooseSaveFile(const FilePanel &panel) = 0;
    virtual QStringList chooseOpenFiles(const FilePanel &panel, bool multiple) = 0;
    virtual std::optional<QColor> chooseColor(const QColor &initial, const QString &title) = 0;
    virtual std::optional<QFont> chooseFont(const QFont &initial, const QString &title) = 0;
    // The address the user chose; an empty one removes the link; absent when cancelled.
    virtual std::optional<QString> editLink(const LinkPanel &panel) = 0;
    // The text typed, untrimmed; absent when cancelled.
    virtual std::optional<QString> promptText(const TextPrompt &prompt) = 0;
    virtual ButtonAlertAnswer runButtonAlert(const ButtonAlert &alert) = 0;
    // The index of the item chosen with the confirm button; absent when cancelled.
    virtual std::optional<int> chooseItem(const Choice &choice) = 0;
    virtual void beep() = 0;
    virtual bool openUrl(const QUrl &url) = 0;
    // Application-modal over the raised main window; its texts are shown as
    // plain text, never as markup. Without a dialog of its own, the last
    // button answers, which is the cancel of every multi-button question.
    virtual Answer ask(const Question &question);

    // The process-wide instance; the application installs the real one.
    static UserInteraction &current();
    static void setCurrent(UserInteraction *interaction);
};

// Answers nothing and opens nothing: the default before the application
// installs its own, so headless code never blocks on a dialog.
class SilentUserInteraction final : public UserInteraction {
public:
    void showAlert(const Alert &) override {}
    bool confirm(const Confirmation &) override { return false; }
    std::optional<QString> chooseSaveFile(const FilePanel &) override { return std::nullopt; }
    QStringList chooseOpenFiles(const FilePanel &, bool) override { return {}; }
    std::optional<QColor> chooseColor(const QColor &, const QString &) override { return std::nullopt; }
    std::optional<QFont> chooseFont(const QFont &, const QString &) override { return std::nullopt; }
    std::optional<QString> editLink(const LinkPanel &) override { return std::nullopt; }
    std::optional<QString> promptText(const TextPrompt &) override { return std::nullopt; }
    ButtonAlertAnswer runButtonAlert(const ButtonAlert &) override { return {}; }
    std::optional<int> chooseItem(const Choice &) override { return std::nullopt; }
    void beep() override {}
    bool openUrl(const QUrl &) override { return false; }
};
