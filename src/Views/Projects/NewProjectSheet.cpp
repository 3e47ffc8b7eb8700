/*
 * Builds a window-modal dialog with one text field and two buttons, and passes the typed name to a
 * callback. Edits to the field switch the create button on and off, and that button leads to
 * create(), which runs the callback and accepts the dialog or leaves it open. Cancel rejects the
 * dialog without running the callback.
 */
#include "NewProjectSheet.h"

#include "Platform/Widgets/PaletteFollowing.h"
#include "Utilities/Painting/ColorContrast.h"
#include "Utilities/Painting/ColorExtensions.h"
#include "Utilities/Text/LabelText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

NewProjectSheet::NewProjectSheet(CreateAction onCreate, QWidget *parent)
    : QDialog(parent), m_onCreate(std::move(onCreate))
{
    setWindowTitle(tr("New Project"));
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(420);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(18);

    auto *title = new QLabel(tr("New Project"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    layout->addWidget(title);

    auto *field = new QVBoxLayout;
    field->setSpacing(8);
    auto *label = new QLabel(tr("Project Name"), this);
    QFont captionFont = label->font();
    captionFont.setPixelSize(12);
    captionFont.setWeight(QFont::DemiBold);
    label->setFont(captionFont);
    // The secondary style: the text faded over the sheet, still legible on it.
    PaletteFollowing::keepTextColor(label, [](const QPalette &sheet) {
        return ColorContrast::readableOn(ColorExtensions::withAlphaScaled(sheet.color(QPalette::WindowText), 0.55),
                                         sheet.color(QPalette::Window));
    });
    m_nameField = new QLineEdit(this);
    m_nameField->setPlaceholderText(tr("Untitled Project"));
    m_nameField->setAccessibleName(tr("Project Name"));
    label->setBuddy(m_nameField);
    field->addWidget(label);
    field->addWidget(m_nameField);
    layout->addLayout(field);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    // Qt reads an ampersand in button text as a shortcut mark, so the label goes through
    // literal(). The accessible name is not read that way and takes the string as it is.
    m_createButton = new QPushButton(LabelText::literal(tr("Create & Customize")), this);
    m_createButton->setAccessibleName(tr("Create & Customize"));
    // The field starts empty and textChanged comes only with a change, so the first state is set
    // by hand.
    m_createButton->setEnabled(false);
    // Return in the field does nothing of its own.
    m_cancelButton->setAutoDefault(false);
    m_createButton->setAutoDefault(false);
    // Return accepts a valid name; while the button is disabled it does nothing.
    m_createButton->setDefault(true);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_createButton);
    layout->addLayout(buttons);

    // Three spaces leave the button disabled; " A " enables it.
    connect(m_nameField, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_createButton->setEnabled(!text.trimmed().isEmpty()); });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_createButton, &QPushButton::clicked, this, &NewProjectSheet::create);
}

void NewProjectSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The focus is set from the event loop, after the show event has been handled. With the field
    // as context, the call is dropped if the field is gone by then.
    QTimer::singleShot(0, m_nameField, qOverload<>(&QWidget::setFocus));
}

void NewProjectSheet::create()
{
    // Repeats the button's own test, so a blank name cannot reach the callback by any route into
    // this method.
    if (m_nameField->text().trimmed().isEmpty())
        return;
    // Trimming is for the test only; the callback gets the spaces too. With no callback set, the
    // dialog is simply accepted.
    if (m_onCreate && !m_onCreate(m_nameField->text()))
        return;
    accept();
}
