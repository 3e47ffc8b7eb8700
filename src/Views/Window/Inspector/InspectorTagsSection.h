#pragma once

#include "InspectorCards.h"

#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteRecord.h"

#include <QColor>
#include <QHash>
#include <QStringList>

#include <optional>

class InspectorView;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TagFlowLayout;
class TagChip;
class TagLibraryRow;

// The "Tags" card: the shown item's tags as chips with a field to add more
// and suggestions from the project, then the project's tag library with a
// colour, filter, add, rename and delete action per tag. Every change goes
// through AppState. The two text fields live as long as the card, so a
// store change never takes them away while the user types.
class InspectorTagsSection final : public InspectorSectionCard {
    Q_OBJECT
public:
    explicit InspectorTagsSection(InspectorView *view, QWidget *parent = nullptr);

    void update(const std::optional<NoteRecord> &note, const std::optional<FolderRecord> &folder);

    QStringList currentTags() const;
    // The tag colour: the stored one under the lower-cased name, else the automatic one.
    QColor displayColor(const QString &tag) const;
    // "#RRGGBB" from the colour's sRGB channels; the alpha is dropped.
    static QString toHex(const QColor &color);

    void addCurrentTag();
    void updateTagSuggestions();
    void pickSuggestion(const QString &tag);
    void appendTagToCurrent(const QString &tag);
    void removeTag(const QString &tag);
    void setTagColor(const QString &tag, const QColor &color);
    void beginRename(const QString &tag);
    void saveRename();
    void cancelRename();
    // Asks "Delete Tag" and removes the tag from every note and folder when confirmed.
    void confirmDelete(const QString &tag);

    QLineEdit *tagField() const { return m_tagField; }
    QLineEdit *renameField() const { return m_renameField; }
    QPushButton *addButton() const { return m_addButton; }
    QCheckBox *showTagsSwitch() const { return m_showTags; }
    QCheckBox *librarySwitch() const { return m_librarySwitch; }
    QWidget *suggestionList() const { return m_suggestions; }
    QWidget *chips() const { return m_chips; }
    QWidget *library() const { return m_library; }
    // The library row of a tag, named "tagLibraryRow:<name>".
    QWidget *libraryRow(const QString &tag) const;

private:
    void render();
    void renderSuggestions();
    void renderChips();
    void renderLibrary();
    TagLibraryRow *makeLibraryRow(const QString &tag);
    QWidget *divider();

    InspectorView *m_view;
    std::optional<NoteRecord> m_note;
    std::optional<FolderRecord> m_folder;

    QLabel *m_count;
    QCheckBox *m_showTags;
    QWidget *m_editor;
    QLineEdit *m_tagField;
    QPushButton *m_addButton;
    QWidget *m_suggestions;
    QVBoxLayout *m_suggestionRows;
    QLabel *m_noTags;
    QWidget *m_chips;
    TagFlowLayout *m_chipLayout;
    QCheckBox *m_librarySwitch;
    QWidget *m_library;
    QAbstractButton *m_clearFilter;
    QLabel *m_noLibraryTags;
    QWidget *m_libraryRows;
    QVBoxLayout *m_libraryRowLayout;
    QLineEdit *m_renameField;
    QWidget *m_renameLine;

    // The chips by tag (a list read from a store may repeat one), and in the order shown.
    QMultiHash<QString, TagChip *> m_chipsByTag;
    QList<QWidget *> m_shownChips;
    // The library's rows by tag, and in the order shown.
    QHash<QString, TagLibraryRow *> m_libraryRowsByTag;
    QList<QWidget *> m_shownLibraryRows;
    QStringList m_shownSuggestions;
};
