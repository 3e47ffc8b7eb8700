/*
 * Puts the program's questions to the user as modal Qt dialogs and turns what was clicked, picked
 * or typed into plain values. Each dialog lives on the stack of its method: it is built, run until
 * closed, and read before it goes out of scope. File panels go through one helper that names their
 * parts and collects the paths; the other dialogs go through run(). Two things outlast a call: the
 * folder of the last file chosen, where later panels open, and the list of alerts not yet
 * answered, which keeps repeats away. Where a method returns an optional, the empty one means
 * cancelled.
 */
#include "DialogUserInteraction.h"

#include "AlertTurn.h"
#include "ChoiceTypeAhead.h"
#include "Platform/FileLocations.h"
#include "Platform/Widgets/DialogPartNames.h"
#include "Platform/Widgets/PlainText.h"
#include "Platform/Widgets/QuestionDialog.h"
#include "Platform/Widgets/WindowOrdering.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QAbstractItemModel>
#include <QStringListModel>

namespace {

// What the static QFileDialog functions do, with the dialog's parts named
// before it shows. The chosen paths; none when cancelled.
QStringList runFileDialog(QWidget *parent, QWidget *fallbackParent, const UserInteraction::FilePanel &panel,
                          const QString &start, QFileDialog::FileMode mode, QFileDialog::AcceptMode acceptMode)
{
    // Qt takes all filters as one string split at ";;": "Text (*.txt)" and "All (*)" become "Text
    // (*.txt);;All (*)".
    QFileDialog dialog(parent, panel.title, start, panel.nameFilters.join(QStringLiteral(";;")));
    // Only local files can be picked, so the URLs read below turn into paths that ordinary file
    // code can open.
    dialog.setSupportedSchemes({QStringLiteral("file")});
    dialog.setFileMode(mode);
    dialog.setAcceptMode(acceptMode);
    DialogPartNames::nameUnnamedParts(&dialog);
    if (AlertTurn::exec(dialog, fallbackParent) != QDialog::Accepted)
        return {};
    QStringList chosen;
    for (const QUrl &url : dialog.selectedUrls())
        chosen << url.toString(QUrl::PreferLocalFile);
    return chosen;
}

} // namespace

int DialogUserInteraction::run(QDialog &dialog) const
{
    return AlertTurn::exec(dialog, m_fallbackParent);
}

QWidget *DialogUserInteraction::parentWidget() const
{
    // No window of the program is active while the user works in another one; the fallback parent
    // stands in, and its QPointer gives null once that widget is destroyed.
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return m_fallbackParent;
}

void DialogUserInteraction::showAlert(const Alert &alert)
{
    // One that is up or waiting already says all this one would.
    const QString key = alert.title + QChar::ParagraphSeparator + alert.message;
    // The separator keeps the two texts apart: title "ab" with message "c" does not match title
    // "a" with message "bc". A repeat returns at once, without waiting for the first to be
    // answered.
    if (m_alertsUnanswered.contains(key))
        return;
    // Entered before run(), as the same alert can be raised again while this one waits or shows.
    // The key must come out again after run(), or this text would stay silent for as long as the
    // object lives.
    m_alertsUnanswered.append(key);
    QMessageBox box(parentWidget());
    box.setIcon(alert.style == AlertStyle::Critical      ? QMessageBox::Critical
                : alert.style == AlertStyle::Warning     ? QMessageBox::Warning
                                                         : QMessageBox::Information);
    PlainText::setMessageBoxTexts(box, alert.title, alert.message);
    box.setStandardButtons(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    run(box);
    m_alertsUnanswered.removeOne(key);
}

bool DialogUserInteraction::confirm(const Confirmation &confirmation)
{
    // Without the tick box the suppression half of the answer is false, so only the click counts.
    return runConfirmation(confirmation, false).confirmed;
}

UserInteraction::SuppressibleAnswer DialogUserInteraction::confirmSuppressible(const Confirmation &confirmation)
{
    return runConfirmation(confirmation, true);
}

UserInteraction::SuppressibleAnswer DialogUserInteraction::runConfirmation(const Confirmation &confirmation,
                                                                           bool withSuppression)
{
    // Modal to the window the question is about, like a sheet; else to the application.
    auto *window = qobject_cast<QWidget *>(confirmation.window);
    // The question may name a widget deep inside a window; window() finds its top level, the one
    // to be blocked. Anything that is not a widget, null included, falls back to the usual parent
    // and blocks the whole application.
    QMessageBox box(window ? window->window() : parentWidget());
    box.setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box.setIcon(confirmation.style == AlertStyle::Critical      ? QMessageBox::Critical
                : confirmation.style == AlertStyle::Warning     ? QMessageBox::Warning
                                                                : QMessageBox::Information);
    PlainText::setMessageBoxTexts(box, confirmation.title, confirmation.message);
    // An empty label falls back to "OK" here and "Cancel" below, so neither button is ever blank.
    // The pointer is kept because it identifies the answer after the box has closed.
    QPushButton *accept = box.addButton(confirmation.confirmLabel.isEmpty() ? QStringLiteral("OK") : confirmation.confirmLabel,
                                        confirmation.destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(confirmation.cancelLabel.isEmpty() ? QStringLiteral("Cancel") : confirmation.cancelLabel,
                                        QMessageBox::RejectRole);
    // Enter presses the default button, so a destructive question answers Enter with cancel, and
    // going ahead takes a deliberate choice.
    box.setDefaultButton(confirmation.destructive ? cancel : accept);
    // Esc and closing the box count as a click on cancel, which makes the answer below "not
    // confirmed".
    box.setEscapeButton(cancel);
    // Owned by the box.
    QCheckBox *suppression = withSuppression ? new QCheckBox(QStringLiteral("Do not show this message again")) : nullptr;
    if (suppression)
        box.setCheckBox(suppression);
    run(box);
    // Compares buttons instead of using run()'s result, which for buttons added with custom text
    // does not tell which was pressed. The tick is reported for either button: cancelling with it
    // set gives {false, true}.
    return {box.clickedButton() == accept, suppression && suppression->isChecked()};
}

QString DialogUserInteraction::startDirectory(const FilePanel &panel) const
{
    if (!panel.directory.isEmpty())
        return panel.directory;
    // The remembered folder may have been deleted or unmounted since, so it is checked each time
    // it is used.
    if (!m_lastDirectory.isEmpty() && QFileInfo(m_lastDirectory).isDir())
        return m_lastDirectory;
    return FileLocations::documentsDirectory();
}

void DialogUserInteraction::rememberDirectory(const QString &chosenPath)
{
    // Keeps the folder that holds the file: "/home/a/notes.txt" leaves "/home/a". A cancelled
    // panel must not wipe the last good folder, hence the check for an empty path.
    if (!chosenPath.isEmpty())
        m_lastDirectory = QFileInfo(chosenPath).absolutePath();
}

std::optional<QString> DialogUserInteraction::chooseSaveFile(const FilePanel &panel)
{
    // Folder and name travel as one path: "/home/a" with "notes.txt" opens the panel in /home/a
    // with notes.txt filled in. Without a suggested name only the folder is passed.
    QString start = startDirectory(panel);
    if (!panel.suggestedName.isEmpty())
        start += QLatin1Char('/') + panel.suggestedName;
    // value(0) gives an empty string for the empty list of a cancelled panel, where first() would
    // need a check beforehand.
    const QString path = runFileDialog(parentWidget(), m_fallbackParent, panel, start, QFileDialog::AnyFile, QFileDialog::AcceptSave).value(0);
    if (path.isEmpty())
        return std::nullopt;
    rememberDirectory(path);
    return path;
}

QStringList DialogUserInteraction::chooseOpenFiles(const FilePanel &panel, bool multiple)
{
    const QStringList chosen = runFileDialog(parentWidget(), m_fallbackParent, panel, startDirectory(panel),
                                             multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile,
                                             QFileDialog::AcceptOpen);
    // The first path decides the folder for the next panel, however many were chosen.
    if (!chosen.isEmpty())
        rememberDirectory(chosen.first());
    return chosen;
}

std::optional<QColor> DialogUserInteraction::chooseColor(const QColor &initial, const QString &title)
{
    // As QColorDialog::getColor, with the dialog's parts named.
    QColorDialog dialog(parentWidget());
    // An empty title keeps the one Qt gives the dialog.
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    dialog.setOptions(QColorDialog::ShowAlphaChannel);
    dialog.setCurrentColor(initial);
    DialogPartNames::nameUnnamedParts(&dialog);
    run(dialog);
    // run()'s result can be ignored: after a cancel Qt leaves the selected colour invalid, and
    // that becomes the empty optional.
    const QColor color = dialog.selectedColor();
    if (!color.isValid())
        return std::nullopt;
    return color;
}

std::optional<QFont> DialogUserInteraction::chooseFont(const QFont &initial, const QString &title)
{
    // As QFontDialog::getFont, with the dialog's parts named.
    QFontDialog dialog(parentWidget());
    dialog.setCurrentFont(initial);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    DialogPartNames::nameUnnamedParts(&dialog);
    if (run(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
}

// Has three outcomes: nothing when cancelled, an empty string when the link is to be removed, else
// the address. OK on a blank field also gives an empty string, so callers see it as a removal.
std::optional<QString> DialogUserInteraction::editLink(const LinkPanel &panel)
{
    QDialog dialog(parentWidget());
    dialog.setWindowTitle(panel.title.isEmpty() ? QStringLiteral("Link") : panel.title);
    auto *layout = new QFormLayout(&dialog);
    auto *address = new QLineEdit(panel.url, &dialog);
    address->setPlaceholderText(QStringLiteral("https://"));
    address->setAccessibleName(QStringLiteral("Link Address"));
    address->setMinimumWidth(360);
    layout->addRow(QStringLiteral("Address:"), address);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    bool removeChosen = false;
    // Removal is offered only where there is a link already.
    if (!panel.url.isEmpty()) {
        QPushButton *remove = buttons->addButton(QStringLiteral("Remove Link"), QDialogButtonBox::DestructiveRole);
        // A button box emits neither accepted nor rejected for a destructive button, so this one
        // closes the dialog itself. The flag is set before accept() and tells this way out from
        // OK. Capturing by reference works because run() returns before these locals go.
        QObject::connect(remove, &QPushButton::clicked, &dialog, [&] {
            removeChosen = true;
            dialog.accept();
        });
    }
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    // With the old address selected, typing or pasting replaces it whole.
    address->selectAll();

    if (run(dialog) != QDialog::Accepted)
        return std::nullopt;
    if (removeChosen)
        return QString();
    return address->text().trimmed();
}

std::optional<QString> DialogUserInteraction::promptText(const TextPrompt &prompt)
{
    QDialog dialog(parentWidget());
    dialog.setWindowTitle(prompt.title);
    auto *layout = new QVBoxLayout(&dialog);
    // The label is rich text for the bold title, so the title is escaped: "a < b" shows as written
    // instead of being read as markup.
    auto *title = new QLabel(QStringLiteral("<b>%1</b>").arg(prompt.title.toHtmlEscaped()), &dialog);
    layout->addWidget(title);
    layout->addWidget(PlainText::label(prompt.message, &dialog));
    auto *field = new QLineEdit(&dialog);
    field->setText(prompt.text);
    field->setPlaceholderText(prompt.placeholder);
    // No label is tied to the field, so a screen reader gets the placeholder, or the title when
    // there is none.
    field->setAccessibleName(prompt.placeholder.isEmpty() ? prompt.title : prompt.placeholder);
    field->selectAll();
    field->setFixedSize(280, 24);
    layout->addWidget(field);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *accept = buttons->addButton(prompt.acceptLabel, QDialogButtonBox::AcceptRole);
    buttons->addButton(prompt.cancelLabel, QDialogButtonBox::RejectRole);
    accept->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    field->setFocus();
    if (run(dialog) != QDialog::Accepted)
        return std::nullopt;
    // Returned untrimmed. Accepting an empty field gives an empty string, which differs from the
    // empty optional of a cancel.
    return field->text();
}

UserInteraction::ButtonAlertAnswer DialogUserInteraction::runButtonAlert(const ButtonAlert &alert)
{
    // A plain dialog: a message box or button box would reorder the buttons
    // by desktop style, and the order given is the one the user must see.
    QDialog dialog(parentWidget());
    dialog.setWindowTitle(alert.title);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(alert.title.toHtmlEscaped()), &dialog));
    if (!alert.message.isEmpty()) {
        layout->addWidget(PlainText::label(alert.message, &dialog));
    }
    // Stays null when the alert asks for no text; the return below relies on that.
    QLineEdit *field = nullptr;
    if (alert.textField) {
        field = new QLineEdit(*alert.textField, &dialog);
        field->setAccessibleName(alert.title);
        field->setFixedSize(260, 22);
        layout->addWidget(field);
        field->selectAll();
        field->setFocus();
    }
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // Stays -1 when the dialog is closed by Esc or its title bar, without a button.
    int chosen = -1;
    for (int index = 0; index < alert.buttons.size(); ++index) {
        auto *button = new QPushButton(alert.buttons.at(index), &dialog);
        // Buttons in a dialog are auto-default by default, and the default mark would then follow
        // the focus. Turned off, it stays on the first button.
        button->setAutoDefault(false);
        button->setDefault(index == 0);
        // The index is captured by value, as each button needs its own and the loop variable moves
        // on; the other two outlive the dialog's run.
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &chosen, index] {
            chosen = index;
            dialog.accept();
        });
        row->addWidget(button);
    }
    layout->addLayout(row);
    run(dialog);
    // The typed text comes back even with -1, so callers must look at the index first.
    return {chosen, field ? field->text() : QString()};
}

std::optional<int> DialogUserInteraction::chooseItem(const Choice &choice)
{
    QDialog dialog(parentWidget());
    dialog.setWindowTitle(choice.title);
    dialog.setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(choice.title.toHtmlEscaped()), &dialog));
    layout->addWidget(PlainText::label(choice.message, &dialog));
    auto *items = new QComboBox(&dialog);
    // A list may hold every note of a project, a million of them: the box
    // keeps its size, and its list opens below it at that width with rows of
    // one height, where a menu-like popup would measure every item first.
    items->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    items->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    if (auto *rows = qobject_cast<QListView *>(items->view()))
        rows->setUniformItemSizes(true);
    // The fallback list model is a child of the box and goes with it; a model passed in is not
    // given a new owner here.
    items->setModel(choice.itemModel ? choice.itemModel : new QStringListModel(choice.items, items));
    items->setPlaceholderText(choice.waitingText);
    items->setAccessibleName(choice.title);
    items->setFixedSize(420, 30);
    layout->addWidget(items);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *confirm = buttons->addButton(choice.confirmLabel, QDialogButtonBox::AcceptRole);
    buttons->addButton(choice.cancelLabel, QDialogButtonBox::RejectRole);
    confirm->setDefault(true);
    // A list still filling has nothing to choose yet.
    confirm->setEnabled(items->currentIndex() >= 0);
    // Works both ways: if the rows go away and the index returns to -1, the button is disabled
    // again.
    QObject::connect(items, &QComboBox::currentIndexChanged, confirm, [confirm](int row) { confirm->setEnabled(row >= 0); });
    // The box picks a first row for a list reset, not for rows inserted while
    // its placeholder shows.
    QObject::connect(items->model(), &QAbstractItemModel::rowsInserted, items, [items] {
        // Rows may arrive in batches; only the first finds no current row, so later ones leave the
        // user's pick alone.
        if (items->currentIndex() < 0 && items->count() > 0)
            items->setCurrentIndex(0);
    });
    // Connected after: the keys typed meanwhile choose among the rows.
    new ChoiceTypeAhead(items, choice.waitingText);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    items->setFocus();
    // A dialog accepted with no current row counts as cancelled, so a returned index is never
    // negative.
    if (run(dialog) != QDialog::Accepted || items->currentIndex() < 0)
        return std::nullopt;
    return items->currentIndex();
}

void DialogUserInteraction::beep() { QApplication::beep(); }

bool DialogUserInteraction::openUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }

UserInteraction::Answer DialogUserInteraction::ask(const Question &question)
{
    QWidget *main = WindowOrdering::mainWindow();
    // Not over an alert that is up: the question waits for it, and takes the keyboard as it shows.
    if (main && !QApplication::activeModalWidget()) {
        main->raise();
        main->activateWindow();
    }
    // Parented to the main window where there is one, even if another window is active.
    QuestionDialog dialog(question, main ? main : parentWidget());
    run(dialog);
    return dialog.answer();
}
