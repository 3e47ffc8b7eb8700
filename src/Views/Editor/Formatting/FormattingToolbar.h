#pragma once

#include "Models/Editor/EditorListStyle.h"

#include <QUuid>
#include <QWidget>

#include <optional>

class AppState;
class QAbstractButton;
class QToolButton;
class EditorToolbarColorSwatch;
class FormattingToolbarCommands;
class QLineEdit;
class QMenu;
class QScrollArea;
class ToolbarMenuLabelButton;
class ToolbarSymbolButton;

// The one-line formatting bar above a rich-text note. It mirrors the
// formatting of the current selection and offers, left to right: paragraph
// role and font family menus, the size control, bold, italic, underline and
// strikethrough, text colour and highlight, the four alignments, the bullet
// and numbered list menus, the font panel and the note's find strip. What
// does not fit a narrow pane goes into the "More formatting" menu at its end
// (the row also scrolls sideways under the wheel). What each control does is
// FormattingToolbarCommands'.
class FormattingToolbar final : public QWidget {
    Q_OBJECT
public:
    enum class ListKind { none, bullet, numbered };

    // Built for the note it serves (a floating editor's), or without one to
    // serve whichever note editor is active (the main window's editor column).
    explicit FormattingToolbar(AppState *appState, const std::optional<QUuid> &targetNoteID = std::nullopt,
                               QWidget *parent = nullptr);
    ~FormattingToolbar() override;

    FormattingToolbarCommands *commands() const { return m_commands; }

    static QString formatButtonAccessibilityLabel(const QString &symbolName);
    static ListKind listKind(EditorListStyle style);
    // The styles a list menu of `kind` offers, in menu order.
    static QList<EditorListStyle> listStyles(ListKind kind);
    // ".AppleSystemUIFont" reads "SF Pro"; any other family reads as itself.
    static QString fontMenuTitle(const QString &family);

    // The text colour of the bar's titles and the fallback tint of its icons.
    QColor editorChromeTextColor() const;

    // Shown while some control lies outside the bar; its menu offers those.
    QToolButton *overflowButton() const;
    // The buttons not wholly inside the bar as it is laid out now.
    QList<QAbstractButton *> overflowingControls() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildRow();
    ToolbarSymbolButton *formatButton(const QString &symbolName, const QString &notification);
    QWidget *toolbarFontSizeControl();
    QWidget *divider();
    void populateRoleMenu(QMenu *menu);
    void populateFontMenu(QMenu *menu);
    void addFontFamilyEntry(QMenu *menu, const QString &family);
    void populateListStyleMenu(QMenu *menu, ListKind kind);
    void showHighlightContextMenu(const QPoint &position);
    void highlightClicked();
    void refresh();
    void refreshColors();
    void updateOverflow();
    // Hides the controls not wholly inside the bar, shows the others.
    void hideClippedControls();
    void populateOverflowMenu(QMenu *menu);

    FormattingToolbarCommands *m_commands;
    QScrollArea *m_scrollArea = nullptr;
    ToolbarMenuLabelButton *m_roleMenuButton = nullptr;
    ToolbarMenuLabelButton *m_fontMenuButton = nullptr;
    QLineEdit *m_sizeField = nullptr;
    EditorToolbarColorSwatch *m_inkButton = nullptr;
    ToolbarSymbolButton *m_highlightButton = nullptr;
    ToolbarSymbolButton *m_bulletListButton = nullptr;
    ToolbarSymbolButton *m_numberedListButton = nullptr;
    QList<ToolbarSymbolButton *> m_symbolButtons;
    ToolbarSymbolButton *m_overflowButton = nullptr;
};
