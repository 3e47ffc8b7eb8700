/*
 * Makes a grid of widgets a single Tab stop whose cells are walked with the arrow keys, Home and
 * End. An event filter on the cells does the work: gaining the focus makes a cell the current one,
 * and a key press works out a target index and moves the focus there. The cells are taken row by
 * row, in list order.
 */
#include "GridFocus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

class GridKeys final : public QObject {
public:
    // The first cell's parent owns the filter, so it needs no other holder.
    GridKeys(const QList<QWidget *> &cells, int columns) : QObject(cells.first()->parentWidget()), m_columns(columns)
    {
        for (QWidget *cell : cells) {
            m_cells.append(cell);
            cell->installEventFilter(this);
        }
        makeCurrent(0);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const qsizetype index = m_cells.indexOf(qobject_cast<QWidget *>(watched));
        if (index < 0)
            return false;
        if (event->type() == QEvent::FocusIn) {
            // Focus given by other means than these keys moves the Tab stop as well.
            makeCurrent(index);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        QWidget *cell = m_cells.at(index);
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            // Shift+F10 opens the cell's context menu at its centre, as there is no mouse position
            // to use.
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, cell->rect().center(), cell->mapToGlobal(cell->rect().center()));
            QApplication::sendEvent(cell, &menu);
            return true;
        }
        // Arrow keys may carry the keypad modifier; with Ctrl, Alt or Shift the key is left to
        // others.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            auto *button = qobject_cast<QAbstractButton *>(cell);
            if (!button)
                return false;
            button->click();
            return true;
        }
        const qsizetype last = m_cells.size() - 1;
        qsizetype target = -1;
        switch (key->key()) {
        // With 7 cells in 3 columns, Left from 3 goes to 2, the end of the row above; Down from 4
        // gives 7, past the last index 6, and stays.
        case Qt::Key_Left: target = index - 1; break;
        case Qt::Key_Right: target = index + 1; break;
        case Qt::Key_Up: target = index - m_columns; break;
        case Qt::Key_Down: target = index + m_columns; break;
        case Qt::Key_Home: target = 0; break;
        case Qt::Key_End: target = last; break;
        default: return false;
        }
        // At an edge the key does nothing, as in a list.
        if (target >= 0 && target <= last && m_cells.at(target)) {
            makeCurrent(target);
            // Moved by keyboard: the ring shows, whatever gave the grid the focus.
            cell->window()->setAttribute(Qt::WA_KeyboardFocusChange);
            m_cells.at(target)->setFocus(Qt::OtherFocusReason);
        }
        // Taken even at an edge, or the button's own arrow handling could move the focus.
        return true;
    }

private:
    // Only the current cell is a Tab stop.
    void makeCurrent(qsizetype index)
    {
        for (qsizetype i = 0; i < m_cells.size(); ++i) {
            if (m_cells.at(i))
                m_cells.at(i)->setFocusPolicy(i == index ? Qt::TabFocus : Qt::NoFocus);
        }
    }

    // A destroyed cell leaves a null in its place, so the other indexes still fit the columns.
    QList<QPointer<QWidget>> m_cells;
    int m_columns;
};

} // namespace

void GridFocus::install(const QList<QWidget *> &cells, int columns)
{
    // The constructor reads the first cell, and Up and Down need a positive step.
    if (!cells.isEmpty() && columns > 0)
        new GridKeys(cells, columns);
}
