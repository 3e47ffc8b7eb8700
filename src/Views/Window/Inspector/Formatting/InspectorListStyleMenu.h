#pragma once

#include "Models/Editor/EditorListStyle.h"

#include <QWidget>

#include <optional>

class AppState;
class QMenu;

namespace InspectorControls {
class TileButton;
}

// The bullet or the numbered list menu of the Style section: a list symbol
// on a tile, marked while the selection has a list of the menu's kind; its
// entries are the kind's styles (the current one checked) and, for bullets,
// the custom bullet library and "Add Custom…".
class InspectorListStyleMenu final : public QWidget {
    Q_OBJECT
public:
    enum class Kind { bullet, numbered };

    // The styles each menu lists, top to bottom.
    static const QList<EditorListStyle> &menuStyles(Kind kind);

    InspectorListStyleMenu(Kind kind, const AppState *appState, QWidget *parent = nullptr);

    void setCurrentStyle(const std::optional<EditorListStyle> &style);
    bool isActive() const;
    // Filled afresh each time it opens, so the custom bullets are current.
    QMenu *menu() const { return m_menu; }
    void rebuildMenu();

private:
    Kind m_kind;
    const AppState *m_appState;
    std::optional<EditorListStyle> m_current;
    InspectorControls::TileButton *m_label;
    QMenu *m_menu;
};
