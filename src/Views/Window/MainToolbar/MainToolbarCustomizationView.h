#pragma once

#include "Models/Commands/MainToolbarConfiguration.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <optional>

class MainToolbarStore;
class QComboBox;
class QLabel;
class QMimeData;
class QWidget;
class ToolbarPaletteTile;
class ToolbarRemoveDropZone;
class ToolbarStrip;

// The drag-and-drop editor of the main toolbar, shown as a window-modal
// sheet. It edits a private draft and shows every change at once in the real
// toolbar through the store; only Done keeps the draft. Cancel, Escape and
// closing put back and save the configuration the toolbar had when the sheet
// opened.
class MainToolbarCustomizationView final : public QDialog {
    Q_OBJECT
public:
    // Every drag the sheet starts carries its payload under this type too;
    // only such drags move, insert or replace anything.
    static inline const QString privateMimeType = QStringLiteral("application/x-quillstead-toolbar-item");

    explicit MainToolbarCustomizationView(MainToolbarStore &store, QWidget *parent = nullptr);

    const MainToolbarConfiguration &draft() const { return m_draft; }
    const MainToolbarConfiguration &originalConfiguration() const { return m_originalConfiguration; }
    void setDisplayMode(MainToolbarDisplayMode mode);

    bool canAdd(MainToolbarItemID id) const;
    // Holding as many items as the store keeps.
    bool isFull() const;
    // Inserts at the index held to 0…count, or beeps when the item cannot be added.
    void add(MainToolbarItemID id, qsizetype index);
    void removeCurrentItem(qsizetype index);
    // The keyboard's move of a field item: to `to` (held to the field), its
    // tile then taking the keyboard focus.
    void moveCurrentItem(qsizetype from, qsizetype to);
    // The field tile at the index takes the keyboard focus (the last one when
    // the index is past it).
    void focusFieldTile(qsizetype index);
    void restoreDefaultSet();
    // Done: saves the draft and closes.
    void commit();

    // Drag state, set when one of the sheet's drags starts.
    std::optional<MainToolbarItemID> draggingAvailableID() const { return m_draggingAvailableID; }
    std::optional<qsizetype> draggingCurrentIndex() const { return m_draggingCurrentIndex; }
    bool draggingDefaultSet() const { return m_draggingDefaultSet; }
    std::optional<qsizetype> dropTargetIndex() const { return m_dropTargetIndex; }

    // The payloads: the id's raw value, "current:<i>" and "defaultSet".
    QString beginPaletteDrag(MainToolbarItemID id);
    QString beginFieldDrag(qsizetype index);
    QString beginDefaultSetDrag();
    // After every drag of the sheet, wherever it ended.
    void endDrag();
    // Whether a drag is the one the sheet started last.
    bool isOwnDrag(const QMimeData *mime) const;

    // The drop targets' answers, for a target that inserts at `targetIndex`.
    void dropEntered(qsizetype targetIndex, bool ownDrag);
    Qt::DropAction proposedDropAction() const;
    void dropExited(qsizetype targetIndex);
    bool performDrop(qsizetype targetIndex, bool ownDrag);
    // The remove zone: takes out the field item being dragged.
    void removeZoneDrop(bool ownDrag);

    // Starts a real drag with the payload (the sheet's own drags).
    void runDrag(const QString &payload, QWidget *source);

    // Widgets, for tests.
    ToolbarStrip *fieldStrip() const { return m_fieldStrip; }
    ToolbarStrip *defaultStrip() const { return m_defaultStrip; }
    ToolbarRemoveDropZone *removeZone() const { return m_removeZone; }
    QComboBox *displayModePicker() const { return m_picker; }
    QLabel *countLabel() const { return m_countLabel; }
    QList<ToolbarPaletteTile *> paletteTiles() const { return m_paletteTiles; }

private:
    void setDraft(const MainToolbarConfiguration &draft);
    void restoreOriginal();
    void refresh();
    void refreshHighlights();
    QWidget *header();
    QWidget *toolbarField();
    QWidget *availableItemsPanel();
    QWidget *defaultSetPanel();
    QWidget *footerControls();

    MainToolbarStore &m_store;
    MainToolbarConfiguration m_draft;
    MainToolbarConfiguration m_originalConfiguration;
    bool m_didCommit = false;
    bool m_isReadyForLivePreview = false;
    std::optional<MainToolbarItemID> m_draggingAvailableID;
    std::optional<qsizetype> m_draggingCurrentIndex;
    bool m_draggingDefaultSet = false;
    std::optional<qsizetype> m_dropTargetIndex;
    QString m_dragPayload;

    ToolbarStrip *m_fieldStrip = nullptr;
    ToolbarStrip *m_defaultStrip = nullptr;
    ToolbarRemoveDropZone *m_removeZone = nullptr;
    QComboBox *m_picker = nullptr;
    QLabel *m_countLabel = nullptr;
    QList<ToolbarPaletteTile *> m_paletteTiles;
};
