#pragma once

#include "State/Appearance/AppearanceThemeMode.h"

#include <QColor>
#include <QWidget>

#include <utility>

class AppearanceThemeLibrary;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
struct AppearanceThemeBundle;

// The saved themes of the shared library as a short list: a click applies a
// theme in the library's current mode, a green checkmark marks the active
// one, and the "plus.circle" button opens a name field that saves the
// current appearance as a new theme. Holds no theme data of its own.
class QuickSettingsThemePicker final : public QWidget {
    Q_OBJECT
public:
    explicit QuickSettingsThemePicker(AppearanceThemeLibrary &library, QWidget *parent = nullptr);

    // The window backdrop and page paper colours of the bundle's variant for
    // `mode`, opaque sRGB.
    static std::pair<QColor, QColor> dotColors(const AppearanceThemeBundle &bundle, AppearanceThemeMode mode);

    QToolButton *addButton() const { return m_addButton; }
    QLineEdit *nameField() const { return m_nameField; }
    QPushButton *saveButton() const { return m_saveButton; }
    bool isSaveFieldShown() const { return m_showSaveField; }
    QLabel *emptyLabel() const { return m_emptyLabel; }
    // One button per bundle, in the library's order; the active one carries
    // the property "active" = true.
    QList<QAbstractButton *> rows() const { return m_rows; }

    // Saves under the trimmed name; a blank name leaves everything as it was.
    void saveTheme();

private:
    void setSaveFieldShown(bool shown);
    void rebuildRows();

    AppearanceThemeLibrary &m_library;
    bool m_showSaveField = false;
    QToolButton *m_addButton = nullptr;
    QWidget *m_saveRow = nullptr;
    QLineEdit *m_nameField = nullptr;
    QPushButton *m_saveButton = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<QAbstractButton *> m_rows;
};
