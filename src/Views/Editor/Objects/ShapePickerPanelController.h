#pragma once

#include "ShapePickerPanelView.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <optional>

class QWidget;

// The one "Insert Shape" panel: floating, kept when closed and shown again,
// sending every pick to the note it was presented for.
class ShapePickerPanelController final : public QObject {
    Q_OBJECT
public:
    static ShapePickerPanelController &shared();

    // Aims the panel at the note (or at none), with a fresh picker, and shows
    // it centred and in front.
    void present(const std::optional<QUuid> &noteID);
    std::optional<QUuid> targetNoteID() const { return m_targetNoteID; }

    // Null before the first presentation.
    QWidget *panel() const { return m_panel; }
    ShapePickerPanelView *pickerView() const { return m_view; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ShapePickerPanelController() = default;
    void insert(QuillNoteShapeType type);

    QPointer<QWidget> m_panel;
    QPointer<ShapePickerPanelView> m_view;
    std::optional<QUuid> m_targetNoteID;
};
