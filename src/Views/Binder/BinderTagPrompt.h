#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;

// The modal "Add Tag" prompt of a binder folder or note.
class BinderTagPrompt final : public QDialog {
    Q_OBJECT
public:
    explicit BinderTagPrompt(QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    // The entered tag trimmed, or absent when cancelled or blank.
    std::optional<QString> enteredTag() const;

    // Runs the prompt in its turn among the app's dialogs (AlertTurn), in
    // front with the keyboard in its field.
    static std::optional<QString> run(QWidget *parent);

private:
    QLineEdit *m_field = nullptr;
};
