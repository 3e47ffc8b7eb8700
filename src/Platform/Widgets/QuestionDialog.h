#pragma once

#include "Platform/UserInteraction.h"

#include <QDialog>

class QComboBox;

// The dialog behind UserInteraction::ask: an icon for the style, the title and
// message as plain text, an optional chooser, and the buttons in order with
// the first as the default. Escape or closing answers the last button.
class QuestionDialog final : public QDialog {
    Q_OBJECT
public:
    explicit QuestionDialog(const UserInteraction::Question &question, QWidget *parent = nullptr);

    UserInteraction::Answer answer() const;
    QComboBox *chooser() const { return m_chooser; }

protected:
    void reject() override;

private:
    int m_buttonCount = 0;
    int m_clicked = -1;
    QComboBox *m_chooser = nullptr;
};
