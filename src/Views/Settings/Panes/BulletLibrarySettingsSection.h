#pragma once

#include <QColor>
#include <QWidget>

class CustomBulletLibrary;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class SettingsColorWell;
struct CustomBullet;

// Keeps the library of custom bullets: the bullets in library order, dragged
// to reorder and trashed to remove, and an inline form that appends one.
// Every change goes straight into the library, which saves it.
class BulletLibrarySettingsSection final : public QWidget {
    Q_OBJECT
public:
    // The application's shared library unless a test hands in its own.
    explicit BulletLibrarySettingsSection(QWidget *parent = nullptr);
    explicit BulletLibrarySettingsSection(CustomBulletLibrary &library, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    bool isAddingNew() const { return m_isAddingNew; }

    // The first two grapheme clusters of `text`, exactly as typed.
    static QString leadingCharacters(const QString &text);
    // The fixed character pickers this system may have; empty when none is installed.
    static QString characterViewerProgram();

    void openAddForm();
    void cancelAddForm();
    // Appends the form's bullet; nothing happens when the character is empty.
    void saveNewBullet();

private:
    void rebuildList();
    QWidget *bulletRow(const CustomBullet &bullet);
    QWidget *addBulletForm();
    void showForm(bool adding);
    void listRowsMoved(int start, int end, int destination);

    CustomBulletLibrary &m_library;
    bool m_isAddingNew = false;
    bool m_deferRebuild = false;
    QColor m_newColor;

    QLabel *m_emptyText = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_addButton = nullptr;
    QWidget *m_form = nullptr;
    QLineEdit *m_newCharacter = nullptr;
    QLineEdit *m_newName = nullptr;
    QCheckBox *m_newColorEnabled = nullptr;
    SettingsColorWell *m_newColorWell = nullptr;
    QPushButton *m_save = nullptr;
};
