/*
 * Builds a modal dialog from a question and turns the way it was closed into an answer. The
 * constructor lays out the widgets and ties each button to its index in the question's list; a
 * click or reject() stores an index in m_clicked before the dialog closes. answer() then reads
 * that index together with the chooser's current row, so it is meant to be asked once the dialog
 * is done.
 */
#include "QuestionDialog.h"

#include "Platform/SemanticFont.h"
#include "Platform/Widgets/PlainText.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    // Drive names and server texts reach these labels.
    QLabel *label = PlainText::label(text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QStyle::StandardPixmap iconFor(UserInteraction::AlertStyle style)
{
    switch (style) {
    case UserInteraction::AlertStyle::Critical: return QStyle::SP_MessageBoxCritical;
    case UserInteraction::AlertStyle::Warning: return QStyle::SP_MessageBoxWarning;
    case UserInteraction::AlertStyle::Informational: break;
    }
    return QStyle::SP_MessageBoxInformation;
}

} // namespace

QuestionDialog::QuestionDialog(const UserInteraction::Question &question, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(question.title);
    setWindowModality(Qt::ApplicationModal);
    // With no buttons given a single OK stands in, so m_buttonCount is at least 1 and the "last
    // button" index can't fall below 0.
    const QStringList buttons = question.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : question.buttons;
    m_buttonCount = int(buttons.size());

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 16);
    outer->setSpacing(16);
    auto *icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(iconFor(question.style), nullptr, this).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    outer->addWidget(icon, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(10);
    outer->addLayout(column, 1);
    QLabel *title = plainLabel(question.title, this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setObjectName(QStringLiteral("questionTitle"));
    column->addWidget(title);
    if (!question.message.isEmpty()) {
        QLabel *message = plainLabel(question.message, this);
        message->setObjectName(QStringLiteral("questionMessage"));
        message->setMinimumWidth(360);
        column->addWidget(message);
    }

    if (question.chooser) {
        auto *stack = new QVBoxLayout;
        stack->setSpacing(6);
        QLabel *label = plainLabel(question.chooser->label, this);
        label->setFont(SemanticFont::font(SemanticFont::Role::caption, QFont::DemiBold));
        stack->addWidget(label);
        m_chooser = new QComboBox(this);
        m_chooser->addItems(question.chooser->items);
        m_chooser->setCurrentIndex(question.chooser->selected);
        m_chooser->setFixedSize(question.chooser->width, 28);
        m_chooser->setAccessibleName(question.chooser->label);
        stack->addWidget(m_chooser);
        column->addLayout(stack);
    }

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // The last button sits leftmost, the first (the default) at the right edge.
    for (int index = m_buttonCount - 1; index >= 0; --index) {
        auto *button = new QPushButton(buttons.at(index), this);
        button->setAccessibleName(buttons.at(index));
        // Buttons in a dialog are auto-default unless told otherwise, and would take over Enter on
        // gaining focus. Off for the others, Enter stays with button 0 wherever the focus is.
        button->setAutoDefault(index == 0);
        button->setDefault(index == 0);
        connect(button, &QPushButton::clicked, this, [this, index] {
            // Stored before accept(), which ends the dialog and may let the caller read answer()
            // at once.
            m_clicked = index;
            accept();
        });
        row->addWidget(button);
    }
    column->addSpacing(6);
    column->addLayout(row);
}

void QuestionDialog::reject()
{
    // With three buttons this stores 2; with one button it stores 0, the same as clicking it.
    m_clicked = m_buttonCount - 1;
    QDialog::reject();
}

UserInteraction::Answer QuestionDialog::answer() const
{
    // m_clicked is still -1 if neither a button nor reject() ended the dialog, and that counts as
    // the last button too. A chooser index of -1 means no chooser, or one with nothing selected.
    const int button = m_clicked < 0 ? m_buttonCount - 1 : m_clicked;
    return {button, m_chooser ? m_chooser->currentIndex() : -1};
}
