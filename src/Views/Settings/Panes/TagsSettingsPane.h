#pragma once

#include <QHash>
#include <QWidget>

#include <optional>

class AppState;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QVBoxLayout;
struct SettingsPaneStores;
struct TagRecord;

// The "Tags & Automation" page: the auto-tagging options and exceptions, and
// the open project's tags with their colours, global rename and delete, and
// aliases ("Sub-words"). Everything lives in AppState; the page redraws from
// its signals, so tags added anywhere show at once.
class TagsSettingsPane final : public QWidget {
    Q_OBJECT
public:
    explicit TagsSettingsPane(AppState &appState, QWidget *parent = nullptr);

    // An empty page without an AppState.
    static QWidget *build(const SettingsPaneStores &stores);

    // "3 tags in this project."
    static QString countCaption(int tags);
    // "1 note", "0 notes".
    static QString noteCountText(int notes);
    // A whole number typed for the size increase, in the user's locale,
    // clamped to 0…72; absent for anything else.
    static std::optional<double> parsedFontSizeDelta(const QString &text);
    // The field's text: the delta held to 0…72 (not a number reads 0), then
    // rounded half away from zero.
    static QString fontSizeDeltaText(double delta);
    // Whether a rename draft can be saved: not blank and at most 50
    // characters once trimmed.
    static bool isRenameDraftUsable(const QString &draft);

    // The stored colour of the lower-cased name when it parses, else the
    // automatic one.
    QColor tagColor(const QString &name) const;

    QLineEdit *fontSizeField() const { return m_fontSizeField; }
    QMenu *exceptionMenu() const { return m_exceptionMenu; }

    // Rename with the editor's draft, then close the editor whatever happened.
    void commitRename();
    void cancelRename();
    void openRename(const QString &name);
    // Asks to confirm, then removes the tag from every note and folder.
    void requestDelete(const QString &name);
    // Hands the tag's draft to AppState and empties the draft either way.
    void addAliasDraft(const QString &tag);

private:
    QWidget *header(const QString &title, const QString &caption);
    QWidget *optionsCard();
    QWidget *exceptionsCard();
    QWidget *settingsTagRow(const TagRecord &tag);
    QWidget *renameEditor();
    QWidget *aliasEditor(const TagRecord &tag, const QStringList &aliases);
    QWidget *emptyState();

    void scheduleRebuild();
    void rebuild();
    void rebuildExceptions();
    void rebuildTags();
    void fillExceptionMenu();
    void storeFontSizeDelta(double delta);
    void guardFontSizeDelta();
    void showFontSizeDelta();

    AppState &m_appState;
    std::optional<QString> m_renameSource;
    QString m_renameDraft;
    // Keyed by the tag's name lower-cased.
    QHash<QString, QString> m_aliasDrafts;
    bool m_rebuildScheduled = false;

    QLineEdit *m_fontSizeField = nullptr;
    QWidget *m_exceptionList = nullptr;
    QVBoxLayout *m_exceptionRows = nullptr;
    QLabel *m_noExceptions = nullptr;
    QMenu *m_exceptionMenu = nullptr;
    QWidget *m_tagsSection = nullptr;
    QVBoxLayout *m_tagRows = nullptr;
    QLabel *m_countCaption = nullptr;
};
