#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class AppState;
class InspectorImageCards;
class InspectorListStyleMenu;
class QComboBox;
struct InspectorViewState;

namespace InspectorControls {
class ColorWellButton;
class EditableStepperRow;
class StepperRow;
class TileButton;
} // namespace InspectorControls

// The Style sub-tab: the picture's "Image" card when one is selected, then
// "Paragraph" (role, font, size, traits, colours, highlight strength,
// alignment, lists) and "Spacing". It shows the inspector's snapshot and
// posts one command per edit; its widgets are made once and updated in place.
class InspectorStyleSection final : public QWidget {
    Q_OBJECT
public:
    static const QList<double> &standardFontSizes();
    static inline const QString systemFontFamily = QStringLiteral(".AppleSystemUIFont");

    InspectorStyleSection(const AppState *appState, InspectorViewState *state, InspectorImageCards *imageCards,
                          QWidget *parent = nullptr);

    void refresh();

    void postFont(const std::optional<QString> &family, std::optional<double> size);
    void postFormat(const QString &name);
    void postForegroundColor(const QColor &color);
    void postHighlightColor(const std::optional<QColor> &color);
    void setHighlightStrength(const QString &raw);

    QComboBox *roleMenu() const { return m_role; }
    QComboBox *fontMenu() const { return m_font; }
    QComboBox *strengthMenu() const { return m_strength; }
    InspectorControls::EditableStepperRow *sizeRow() const { return m_size; }
    InspectorListStyleMenu *listMenu(int index) const { return m_lists.value(index); }
    const QList<InspectorControls::TileButton *> &alignmentButtons() const { return m_alignments; }
    // How often the font list was built; it is rebuilt only for a family it lacks.
    int fontListBuilds() const { return m_fontListBuilds; }

private:
    void buildParagraphCard();
    void buildSpacingCard();
    void showFontFamily(const QString &family);

    const AppState *m_appState;
    InspectorViewState *m_state;
    InspectorImageCards *m_imageCards;
    QComboBox *m_role = nullptr;
    QComboBox *m_font = nullptr;
    int m_fontListBuilds = 0;
    InspectorControls::EditableStepperRow *m_size = nullptr;
    InspectorControls::ColorWellButton *m_foreground = nullptr;
    QComboBox *m_strength = nullptr;
    QList<InspectorControls::TileButton *> m_alignments;
    QList<InspectorListStyleMenu *> m_lists;
    InspectorControls::StepperRow *m_line = nullptr;
    InspectorControls::StepperRow *m_before = nullptr;
    InspectorControls::StepperRow *m_after = nullptr;
};
