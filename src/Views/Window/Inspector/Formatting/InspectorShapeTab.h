#pragma once

#include "Models/ShapeEngine/EditorShapeSelectionSnapshot.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class AppState;
class InspectorSectionCard;
class QLabel;
struct InspectorViewState;

namespace InspectorControls {
class ColorWellButton;
class StepperRow;
class TileButton;
} // namespace InspectorControls

// One connector placement: its title on a tile that is tinted when chosen,
// and orange with an outline while the selected connectors disagree.
class ConnectorPlacementButton final : public QAbstractButton {
    Q_OBJECT
public:
    ConnectorPlacementButton(const QString &title, double inset, QWidget *parent = nullptr);

    double inset() const { return m_inset; }
    bool isSelected() const { return m_selected; }
    bool isMixed() const { return m_mixed; }
    void setState(bool selected, bool mixed);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_inset;
    bool m_selected = false;
    bool m_mixed = false;
};

// The Shape tab: "Insert", then for a shape selection "Selection",
// "Appearance", "Shape Text" (shapes that hold text), "Connector"
// (connectors) and "Arrange". It shows the editor's shape snapshot, with
// "Mixed" where two or more shapes disagree, and posts one shape command per edit.
class InspectorShapeTab final : public QWidget {
    Q_OBJECT
public:
    InspectorShapeTab(const AppState *appState, InspectorViewState *state, QWidget *parent = nullptr);

    void refresh();

    void postShapeInspectorColor(const QString &name, const QColor &color);
    void postShapeInspectorNumber(const QString &name, double value);
    void postShapeInspectorAction(const QString &name);

    InspectorControls::StepperRow *stepper(const QString &title) const;
    InspectorControls::ColorWellButton *well(const QString &title) const;
    const QList<InspectorControls::TileButton *> &alignmentButtons() const { return m_alignments; }
    const QList<ConnectorPlacementButton *> &placementButtons() const { return m_placements; }
    QAbstractButton *button(const QString &title) const;

private:
    struct ColorRow {
        QString title;
        InspectorControls::ColorWellButton *well;
        QWidget *badge;
    };
    struct NumberRow {
        QString title;
        InspectorControls::StepperRow *row;
        QLabel *mixedLine;
    };
    void addColorRow(InspectorSectionCard *card, const QString &title, const QString &command);
    void addNumberRow(InspectorSectionCard *card, const QString &title, double lower, double upper, double step,
                      std::function<QString(double)> formatter, const QString &command, double postDivisor);
    void showColor(int index, const std::optional<QColor> &common, const QColor &absentFill, bool absentOutline);
    void showNumber(int index, const std::optional<double> &common, double fallback);
    bool isMixed(bool hasCommon) const;

    const AppState *m_appState;
    InspectorViewState *m_state;
    InspectorSectionCard *m_noNote;
    InspectorSectionCard *m_insert;
    InspectorSectionCard *m_noSelection;
    InspectorSectionCard *m_selection;
    InspectorSectionCard *m_appearance;
    InspectorSectionCard *m_text;
    InspectorSectionCard *m_connector;
    InspectorSectionCard *m_arrange;
    QLabel *m_selectedCount;
    QLabel *m_locked;
    QWidget *m_textEnabledRow;
    QList<ColorRow> m_colors;
    QList<NumberRow> m_numbers;
    QList<InspectorControls::TileButton *> m_alignments;
    QLabel *m_alignmentMixed;
    QWidget *m_placementHeading;
    QWidget *m_placementBadge;
    QWidget *m_placementRow;
    QList<ConnectorPlacementButton *> m_placements;
    QLabel *m_placementMixed;
    QAbstractButton *m_detach;
    QList<QAbstractButton *> m_buttons;
};
