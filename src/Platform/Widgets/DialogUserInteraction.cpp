#include "DialogUserInteraction.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>

QWidget *DialogUserInteraction::parentWidget() const
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return m_fallbackParent;
}

void DialogUserInteraction::showAlert(const Alert &alert)
{
    QMessageBox box(parentWidget());
    box.setIcon(alert.style == AlertStyle::Critical      ? QMessageBox::Critical
                : alert.style == AlertStyle::Warning     ? QMessageBox::Warning
                                                         : QMessageBox::Information);
    box.setText(alert.title);
    box.setInformativeText(alert.message);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool DialogUserInteraction::confirm(const Confirmation &confirmation)
{
    QMessageBox box(parentWidget());
    box.setIcon(QMessageBox::Warning);
    box.setText(confirmation.title);
    box.setInformativeText(confirmation.message);
    QPushButton *accept = box.addButton(confirmation.confirmLabel.isEmpty() ? QStringLiteral("OK") : confirmation.confirmLabel,
                                        confirmation.destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(confirmation.cancelLabel.isEmpty() ? QStringLiteral("Cancel") : confirmation.cancelLabel,
                                        QMessageBox::RejectRole);
    box.setDefaultButton(confirmation.destructive ? cancel : accept);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == accept;
}

std::optional<QString> DialogUserInteraction::chooseSaveFile(const FilePanel &panel)
{
    QString start = panel.directory;
    if (!panel.suggestedName.isEmpty())
        start = start.isEmpty() ? panel.suggestedName : start + QLatin1Char('/') + panel.suggestedName;
    const QString path = QFileDialog::getSaveFileName(parentWidget(), panel.title, start, panel.nameFilters.join(QStringLiteral(";;")));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

QStringList DialogUserInteraction::chooseOpenFiles(const FilePanel &panel, bool multiple)
{
    const QString filters = panel.nameFilters.join(QStringLiteral(";;"));
    if (multiple)
        return QFileDialog::getOpenFileNames(parentWidget(), panel.title, panel.directory, filters);
    const QString path = QFileDialog::getOpenFileName(parentWidget(), panel.title, panel.directory, filters);
    return path.isEmpty() ? QStringList() : QStringList{path};
}

std::optional<QColor> DialogUserInteraction::chooseColor(const QColor &initial, const QString &title)
{
    const QColor color = QColorDialog::getColor(initial, parentWidget(), title, QColorDialog::ShowAlphaChannel);
    if (!color.isValid())
        return std::nullopt;
    return color;
}

std::optional<QFont> DialogUserInteraction::chooseFont(const QFont &initial, const QString &title)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, parentWidget(), title);
    if (!ok)
        return std::nullopt;
    return font;
}

void DialogUserInteraction::beep() { QApplication::beep(); }

bool DialogUserInteraction::openUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }
