#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

// Asks for a new project's name. "Create & Customize" stays disabled while
// the name is blank; it hands the name exactly as typed to `onCreate` and
// closes the sheet once that reports success. A failed creation leaves the
// sheet open, so the name can be changed and tried again.
class NewProjectSheet final : public QDialog {
    Q_OBJECT
public:
    using CreateAction = std::function<bool(const QString &name)>;

    explicit NewProjectSheet(CreateAction onCreate, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_nameField; }
    QPushButton *createButton() const { return m_createButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void create();

    CreateAction m_onCreate;
    QLineEdit *m_nameField = nullptr;
    QPushButton *m_createButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
