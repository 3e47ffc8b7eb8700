#pragma once

#include "State/Appearance/AppearanceThemeMode.h"

#include <QUuid>
#include <QWidget>

#include <optional>

class AppearanceThemeLibrary;
struct AppearanceTheme;
struct AppearanceThemeBundle;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The Theme Studio: the saved-theme picker, the mode switch, "Save Theme As",
// one row per saved theme and the document-surface colours. It keeps no theme
// data: it listens to the library and sends every operation there.
class ThemeStudioSectionContent final : public QWidget {
    Q_OBJECT
public:
    explicit ThemeStudioSectionContent(AppearanceThemeLibrary &library, QWidget *parent = nullptr);

    std::optional<QUuid> selectedThemeID() const { return m_selectedThemeID; }
    std::optional<QUuid> renamingID() const { return m_renamingID; }

    // The paper presets: black paper with white font and cursor, and back.
    void applyDocumentPreset(const QColor &paper, const QColor &text, const QColor &cursor);

protected:
    // The rows' own colours (the active marker's green) are worked out for
    // the palette they are made in: a new palette makes them again.
    void changeEvent(QEvent *event) override;

private:
    QWidget *savedThemeBlock();
    QWidget *modeBlock();
    QWidget *documentSurfaceControls();
    QWidget *themeColorRow(const QString &title, const QString &prefix);
    QWidget *emptyLibraryCard();
    QWidget *themeRow(const AppearanceThemeBundle &bundle);
    QWidget *modeBadge(AppearanceThemeMode mode, const AppearanceTheme &theme);
    QWidget *rowMenuButton(const AppearanceThemeBundle &bundle);

    void refresh();
    void rebuildRows();
    void setSelectedThemeID(const std::optional<QUuid> &id);
    void saveTheme();
    void setMode(AppearanceThemeMode mode);
    void startRename(const AppearanceThemeBundle &bundle);
    void commitRename(const QUuid &id);
    void confirmDelete(const QUuid &id);
    QString modeText() const;

    AppearanceThemeLibrary &m_library;
    std::optional<QUuid> m_selectedThemeID;
    std::optional<QUuid> m_renamingID;
    QString m_renameDraft;

    QComboBox *m_picker = nullptr;
    QPushButton *m_applySelected = nullptr;
    QPushButton *m_updateSelected = nullptr;
    QButtonGroup *m_modeButtons = nullptr;
    QLineEdit *m_newThemeName = nullptr;
    QPushButton *m_saveAs = nullptr;
    QLabel *m_surfaceCaption = nullptr;
    QWidget *m_rowsHost = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
};
