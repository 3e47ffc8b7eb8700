/*
 * Runs the keyboard side of an open picker ring. Presenting it puts an event filter on the
 * application; key presses then move a row and column selection, and the chosen slot or a reset
 * goes to the subclass through its virtual methods. A digit only marks a choice as pending: Return
 * applies it, and so does the next key the ring does not use, just before that key travels on.
 * claims and handleKey must agree on which keys are swallowed.
 */
#include "PickerRingController.h"

#include "Platform/MainThread.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>

namespace {

// Shift, Ctrl and the like arrive as key presses of their own here; they are
// no keys of the ring, and must not apply a pending choice before the key
// they modify.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

// The key read without its modifiers: Ctrl+2 is still 2, Shift+1 is "!".
std::optional<int> digitOf(const QKeyEvent *event)
{
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    return std::nullopt;
}

} // namespace

PickerRingController::PickerRingController(Qt::Key shortcutKey, QString closeOnSelectionKey, QObject *parent)
    : QObject(parent)
    , m_shortcutKey(shortcutKey)
    , m_closeOnSelectionKey(std::move(closeOnSelectionKey))
{
}

void PickerRingController::setPresented(bool presented)
{
    assertMainThread();
    const bool changed = m_isPresented != presented;
    m_isPresented = presented;
    if (presented) {
        // The flag is set only after a real installation, so a call made before the application
        // object exists can be repeated later.
        if (!m_filterInstalled && QCoreApplication::instance()) {
            QCoreApplication::instance()->installEventFilter(this);
            m_filterInstalled = true;
        }
    } else {
        // A choice that was marked but not applied dies with the ring.
        m_hasPendingSelection = false;
        if (m_filterInstalled) {
            if (QCoreApplication::instance())
                QCoreApplication::instance()->removeEventFilter(this);
            m_filterInstalled = false;
        }
    }
    // Emitted last, so listeners find the filter and the pending choice already settled.
    if (changed)
        emit presentedChanged(presented);
}

void PickerRingController::setSelection(int row, int column)
{
    if (row == m_selectedRow && column == m_selectedColumn)
        return;
    m_selectedRow = row;
    m_selectedColumn = column;
    emit contentChanged();
}

void PickerRingController::toggle(const QRect &cursorRect)
{
    if (m_isPresented) {
        setPresented(false);
        return;
    }
    m_cursorRect = cursorRect;
    // Written directly instead of through setSelection, which would stay silent if the first slot
    // was already selected although the caret rectangle has changed.
    m_selectedRow = 0;
    m_selectedColumn = 0;
    m_hasPendingSelection = false;
    emit contentChanged();
    setPresented(true);
}

bool PickerRingController::closesOnSelection() const
{
    return UserDefaults::standard().boolValue(m_closeOnSelectionKey, false);
}

int PickerRingController::slotsInRow(int row) const
{
    if (row < 0)
        return 0;
    // With 8 slots, row 0 has 6 and row 1 has 2; row 2 would come to -4 and is held to 0.
    return std::clamp(slotCount() - row * slotsPerRow, 0, int(slotsPerRow));
}

int PickerRingController::lastRow() const
{
    // Rounds up: 8 slots give 13 / 6 = 2 rows, so the last is row 1. With no slots the result is
    // still row 0.
    const int rows = (slotCount() + slotsPerRow - 1) / slotsPerRow;
    return std::max(rows - 1, 0);
}

bool PickerRingController::claims(const QKeyEvent *event) const
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->key() == m_shortcutKey && modifiers.testFlag(Qt::ControlModifier) && modifiers.testFlag(Qt::ShiftModifier))
        return true;
    // 0 to 6 are claimed. 7 to 9 are not, since handleKey lets them through to the text.
    if (const std::optional<int> digit = digitOf(event))
        return *digit <= slotsPerRow;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

bool PickerRingController::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_isPresented)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        if (claims(static_cast<QKeyEvent *>(event))) {
            // Accepting the override makes Qt deliver the key as an ordinary key press, which
            // handleKey then receives, instead of triggering a shortcut.
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        // True ends the event here; false lets it continue to the object it was meant for.
        return handleKey(static_cast<QKeyEvent *>(event)) == Outcome::swallow;
    }
    return QObject::eventFilter(watched, event);
}

PickerRingController::Outcome PickerRingController::handleKey(const QKeyEvent *event)
{
    if (isModifierKey(event->key()))
        return Outcome::pass;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->key() == m_shortcutKey && modifiers.testFlag(Qt::ControlModifier)
        && modifiers.testFlag(Qt::ShiftModifier)) {
        // Closing this way discards a pending digit choice without applying it.
        setPresented(false);
        return Outcome::swallow;
    }
    if (const std::optional<int> digit = digitOf(event)) {
        if (*digit >= 1 && *digit <= slotsPerRow) {
            // A digit past the end of a short row is still swallowed, so it changes nothing and is
            // not typed into the text.
            if (*digit <= slotsInRow(m_selectedRow)) {
                // Set before the selection moves, so a contentChanged listener already sees the
                // choice as pending.
                m_hasPendingSelection = true;
                setSelection(m_selectedRow, *digit - 1);
            }
            return Outcome::swallow;
        }
        if (*digit == 0) {
            reset();
            return Outcome::swallow;
        }
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Applies the selected slot whether or not a digit marked it, so arrows followed by Return
        // work.
        applyCurrentSelection();
        // If the ring stays open, the next typed key must not apply the same slot again.
        m_hasPendingSelection = false;
        return Outcome::swallow;
    case Qt::Key_Backspace:
        reset();
        return Outcome::swallow;
    case Qt::Key_Escape:
        m_hasPendingSelection = false;
        setPresented(false);
        return Outcome::swallow;
    case Qt::Key_Left:
        // Arrows leave the pending mark as it is. After a digit, the slot moved to is what the
        // next typed key applies; after arrows alone, typing applies nothing.
        moveColumn(-1);
        return Outcome::swallow;
    case Qt::Key_Right:
        moveColumn(1);
        return Outcome::swallow;
    case Qt::Key_Down:
        moveRow(1);
        return Outcome::swallow;
    case Qt::Key_Up:
        moveRow(-1);
        return Outcome::swallow;
    default:
        // The chosen slot goes in before the key reaches the text, so what
        // is typed next already has it.
        if (m_hasPendingSelection) {
            applyCurrentSelection();
            m_hasPendingSelection = false;
        }
        return Outcome::pass;
    }
}

void PickerRingController::moveColumn(int step)
{
    // At least 1, because an empty row would otherwise mean a remainder by zero.
    const int count = std::max(slotsInRow(m_selectedRow), 1);
    // Wraps within the row. The second addition is needed because % keeps the sign in C++: from
    // column 0 of 6, a step left gives -1, then 5.
    setSelection(m_selectedRow, ((m_selectedColumn + step) % count + count) % count);
}

void PickerRingController::moveRow(int step)
{
    const int row = m_selectedRow + step;
    // Rows do not wrap, unlike columns; a step past either end is ignored.
    if (row < 0 || row > lastRow())
        return;
    const int count = slotsInRow(row);
    // Keeps the column where the new row is long enough, else takes its last slot: from column 4
    // into a row of 2, the selection lands on column 1.
    setSelection(row, count > m_selectedColumn ? m_selectedColumn : std::max(count - 1, 0));
}

void PickerRingController::applyCurrentSelection()
{
    // Row 1, column 2 is slot 8. When the checks below fail, the ring also stays open, since
    // closeIfAsked is not reached.
    const int index = m_selectedRow * slotsPerRow + m_selectedColumn;
    // The offer can shrink while the ring is open; then nothing is applied.
    if (m_selectedColumn < 0 || m_selectedColumn >= slotsPerRow || index < 0 || index >= slotCount())
        return;
    applySlot(index);
    closeIfAsked();
}

void PickerRingController::reset()
{
    // Otherwise the next typed key would apply the old choice and undo the reset.
    m_hasPendingSelection = false;
    requestReset();
    closeIfAsked();
}

void PickerRingController::closeIfAsked()
{
    if (closesOnSelection())
        setPresented(false);
}
