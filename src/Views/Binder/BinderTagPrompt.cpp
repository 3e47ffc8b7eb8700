/*
 * Asks for one tag in a modal dialog and hands it back as an optional. run() builds the prompt,
 * waits in AlertTurn::exec() until it is answered, then reads enteredTag(), which combines the
 * dialog's result with the field's text.
 */
#include "BinderTagPrompt.h"

#include "Platform/Widgets/AlertTurn.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

BinderTagPrompt::BinderTagPrompt(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Add Tag"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *message = new QLabel(tr("Add Tag"));
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    layout->addWidget(message);
    layout->addWidget(new QLabel(tr("Enter a tag for this binder item.")));
    m_field = new QLineEdit;
    m_field->setPlaceholderText(tr("Tag"));
    m_field->setAccessibleName(tr("Tag"));
    m_field->setFixedSize(220, 24);
    layout->addWidget(m_field);

    // "Add" first, then "Cancel", whatever the desktop's usual order.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *add = new QPushButton(tr("Add"));
    // Return in the field presses this button.
    add->setDefault(true);
    auto *cancel = new QPushButton(tr("Cancel"));
    buttons->addWidget(add);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_field->setFocus();
}

std::optional<QString> BinderTagPrompt::enteredTag() const
{
    // The result starts as Rejected, so the tag is also absent before the dialog has been
    // accepted.
    if (result() != QDialog::Accepted)
        return std::nullopt;
    const QString tag = m_field->text().trimmed();
    // Add with only spaces typed, such as "  ", trims to nothing and counts as no tag.
    if (tag.isEmpty())
        return std::nullopt;
    return tag;
}

std::optional<QString> BinderTagPrompt::run(QWidget *parent)
{
    // On the stack, so the field is still there to read after the dialog closes.
    BinderTagPrompt prompt(parent);
    // In its turn, as alerts are: one up already is answered first.
    AlertTurn::exec(prompt, parent ? parent->window() : nullptr);
    return prompt.enteredTag();
}
