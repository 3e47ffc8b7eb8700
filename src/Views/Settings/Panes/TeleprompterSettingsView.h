#pragma once

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class AppState;
class QLabel;
class QMenu;
class QSlider;
class QToolButton;
class QVBoxLayout;
class SettingsColorWell;
class TeleprompterController;
struct NoteRecord;
struct SettingsPaneStores;
struct TeleprompterFile;

// The Teleprompter settings page: the open project's teleprompter files with
// their saved speeds and removal, the menu that adds notes, the script colour
// and the live keys. It changes the library only through the controller and
// redraws from its signals and AppState's.
class TeleprompterSettingsView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int addMenuLimit = 60;

    TeleprompterSettingsView(AppState &appState, TeleprompterController &teleprompter, QWidget *parent = nullptr);

    // An empty page without both stores.
    static QWidget *build(const SettingsPaneStores &stores);

    // Last opened first, then last created; otherwise stored order.
    static QList<TeleprompterFile> orderedRows(const QList<TeleprompterFile> &files);
    // "now", "5 min. ago", "2 days ago", "in 3 hr."…
    static QString relativeTimeText(const QDateTime &date, const QDateTime &now);

    // The notes the add menu offers (all of them, before its limit), by title.
    QList<NoteRecord> addableNotes() const;
    QString title(const TeleprompterFile &file) const;
    QString subtitle(const TeleprompterFile &file) const;

    QToolButton *addNoteButton() const { return m_addButton; }
    QMenu *addNoteMenu() const { return m_addMenu; }
    SettingsColorWell *colorWell() const { return m_colorWell; }
    // The file rows in their shown order, with their controls.
    struct Row {
        QUuid fileID;
        QWidget *widget = nullptr;
        QLabel *title = nullptr;
        QLabel *subtitle = nullptr;
        QSlider *slider = nullptr;
        QLabel *speed = nullptr;
        QToolButton *remove = nullptr;
    };
    const QList<Row> &rows() const { return m_rows; }
    std::optional<QUuid> pendingDeletionFileID() const { return m_pendingDeletionFileID; }

    // Asks to confirm, then removes the file from the library; the note stays.
    void requestRemoval(const QUuid &fileID);
    // Writes the four colour keys; an invalid colour writes nothing.
    static void storeScriptColor(const QColor &color);

private:
    QWidget *headerSection();
    QWidget *librarySection();
    QWidget *emptyLibraryRow();
    Row libraryRow(const TeleprompterFile &file);
    QWidget *appearanceSection();
    QWidget *helpSection();
    QWidget *labeledShortcut(const QString &label, const QString &shortcut);

    void refreshLibrary();
    void updateRow(Row &row, const TeleprompterFile &file);
    void fillAddMenu();
    void refreshColor();
    const NoteRecord *noteFor(const TeleprompterFile &file) const;

    AppState &m_appState;
    QPointer<TeleprompterController> m_teleprompter;
    std::optional<QUuid> m_pendingDeletionFileID;

    QVBoxLayout *m_rowsLayout = nullptr;
    QWidget *m_emptyRow = nullptr;
    QList<Row> m_rows;
    QToolButton *m_addButton = nullptr;
    QMenu *m_addMenu = nullptr;
    SettingsColorWell *m_colorWell = nullptr;
};
