#pragma once

#include "Models/ShapeEngine/QuillNoteShapeType.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QScrollArea;

// The content of the "Insert Shape" panel: categories, search, the recent
// shapes and a grid of every shape that matches. A pick is recorded in the
// recent list (a preference shared by every picker) and handed to onPick.
class ShapePickerPanelView final : public QWidget {
    Q_OBJECT
public:
    static inline const QString recentShapesKey = QStringLiteral("ShapePickerRecentShapeRawValues");
    static constexpr int maximumRecentShapes = 8;

    ShapePickerPanelView(std::function<void(QuillNoteShapeType)> onPick, std::function<void()> onClose,
                         QWidget *parent = nullptr);

    // The stored list, pieces that name no type left out; a stored value
    // that is not a string counts as none.
    static QList<QuillNoteShapeType> recentShapes();
    // Every type whose display name holds the trimmed search text (ignoring
    // case), else the category's types, else all; in catalogue order.
    static QList<QuillNoteShapeType> filteredShapes(const QString &searchText,
                                                    const std::optional<ShapeCategory> &category);
    static bool isSearchMode(const QString &searchText);

    std::optional<ShapeCategory> selectedCategory() const { return m_selectedCategory; }
    void setSelectedCategory(const std::optional<ShapeCategory> &category);
    QString searchText() const;
    void setSearchText(const QString &text);

    void handlePick(QuillNoteShapeType type);
    // The first match, or a beep when nothing matches.
    void submitSearch();

    // The types the grid shows now, in order.
    QList<QuillNoteShapeType> shownShapes() const { return m_shown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuildRecent();
    void rebuildGrid();
    int columnCount() const;

    std::function<void(QuillNoteShapeType)> m_onPick;
    std::function<void()> m_onClose;
    std::optional<ShapeCategory> m_selectedCategory;
    QButtonGroup *m_categoryButtons = nullptr;
    QLineEdit *m_search = nullptr;
    QWidget *m_recentBlock = nullptr;
    QHBoxLayout *m_recentRow = nullptr;
    QScrollArea *m_gridScroll = nullptr;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QList<QuillNoteShapeType> m_shown;
    int m_columns = 0;
};
