#pragma once

#include <QObject>
#include <QRect>
#include <QString>

class QKeyEvent;

// What the colour ring and the bullet ring share: whether the ring is open,
// the caret line it opened at, the selected slot in rows of six, the choice a
// digit made but not yet applied, and the keyboard while the ring is open.
//
// While open, the controller filters every key event of the application (an
// event filter on the application object, this controller being the filter,
// so it goes with the controller). It claims a key's shortcut override
// whenever it will swallow the key, so a menu shortcut on the same key
// (Ctrl+1, Ctrl+Return, the ring's own Ctrl+Shift+J/K) never fires first.
// Main thread only.
class PickerRingController : public QObject {
    Q_OBJECT
public:
    static constexpr int slotsPerRow = 6;

    bool isPresented() const { return m_isPresented; }
    // Every call, changed or not, installs the key filter (true) or clears the
    // pending choice and removes the filter (false).
    void setPresented(bool presented);
    QRect cursorRect() const { return m_cursorRect; }
    int selectedRow() const { return m_selectedRow; }
    int selectedColumn() const { return m_selectedColumn; }
    // For a click in the ring's panel; the pending choice stays as it was.
    void setSelection(int row, int column);
    bool hasPendingSelection() const { return m_hasPendingSelection; }
    bool isKeyFilterInstalled() const { return m_filterInstalled; }

    // Opens at `cursorRect` with the first slot selected, or closes.
    void toggle(const QRect &cursorRect);

    // Whether the preference asks the ring to close after a choice; read at each use.
    bool closesOnSelection() const;

signals:
    void presentedChanged(bool presented);
    // The selection, the caret rectangle or what the ring offers changed.
    void contentChanged();

protected:
    // `shortcutKey` with Ctrl+Shift closes the ring; `closeOnSelectionKey` names
    // the Boolean preference read after each choice.
    PickerRingController(Qt::Key shortcutKey, QString closeOnSelectionKey, QObject *parent);

    // The number of slots on offer, read afresh at each use.
    virtual int slotCount() const = 0;
    // Hands the slot at `index` (within slotCount()) to the host.
    virtual void applySlot(int index) = 0;
    // Asks the host to reset (the colour) or remove (the bullets).
    virtual void requestReset() = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Outcome { swallow, pass };

    int slotsInRow(int row) const;
    int lastRow() const;
    bool claims(const QKeyEvent *event) const;
    Outcome handleKey(const QKeyEvent *event);
    void moveColumn(int step);
    void moveRow(int step);
    void applyCurrentSelection();
    void reset();
    void closeIfAsked();

    const Qt::Key m_shortcutKey;
    const QString m_closeOnSelectionKey;
    bool m_isPresented = false;
    QRect m_cursorRect;
    int m_selectedRow = 0;
    int m_selectedColumn = 0;
    bool m_hasPendingSelection = false;
    bool m_filterInstalled = false;
};
