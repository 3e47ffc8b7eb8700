/*
 * Builds the accessibility tree for the tables of a note: the text view's viewport is the page,
 * the page holds table nodes and each table holds cell nodes. After install(), Qt asks the factory
 * for the page; tables and cells are made when first asked for and registered with QAccessible,
 * which then owns them. The nodes keep guarded pointers to the view and the table, because a
 * client may hold a node longer than either lives. Table and cell nodes read contents and geometry
 * from the document on each call, so edits need no update here.
 */
#include "NoteTableAccessibility.h"

#include "Views/Editor/TextView/QuillsteadTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QWindow>

namespace {

// TableAccessible is not a QObject and has no tr() of its own; this gives its strings a
// translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("NoteTableAccessibility", text);
}

// The note's tables in reading order, nested ones after the table holding them.
QList<QTextTable *> tablesOf(const QTextDocument *document)
{
    QList<QTextTable *> tables;
    QList<QTextFrame *> pending{document->rootFrame()};
    while (!pending.isEmpty()) {
        QTextFrame *frame = pending.takeFirst();
        const QList<QTextFrame *> children = frame->childFrames();
        // Frames that are not tables are left out of the result but still searched, so a table
        // inside a plain frame is found too.
        for (QTextFrame *child : children) {
            if (auto *table = qobject_cast<QTextTable *>(child))
                tables.append(table);
        }
        pending = children + pending;
    }
    return tables;
}

// A rectangle of the document on screen.
QRect onScreen(const QuillsteadTextView *view, const QRectF &documentRect)
{
    // Subtracting the document point at the viewport's origin undoes the scrolling: with (0, 500)
    // there, a rectangle at y 620 lies at y 120 in the viewport. The viewport's place on screen is
    // added after that.
    const QRect inViewport = documentRect.translated(-view->documentPoint(QPointF())).toAlignedRect();
    return inViewport.translated(view->viewport()->mapToGlobal(QPoint()));
}

class TableAccessible;

// A node for one grid position. It keeps the row and column and looks the text cell up on each
// call, so it follows edits. It has no QObject whose end could remove it, so its table must delete
// it.
class CellAccessible final : public QAccessibleInterface,
                             public QAccessibleTableCellInterface,
                             public QAccessibleActionInterface {
public:
    CellAccessible(QuillsteadTextView *view, QTextTable *table, int row, int column)
        : m_view(view), m_table(table), m_row(row), m_column(column)
    {
    }

    bool isValid() const override
    {
        // Removing rows or columns makes the nodes past the new end invalid: in a table cut to
        // three rows, row 3 fails this test.
        return m_view && m_table && m_row < m_table->rows() && m_column < m_table->columns();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    // The table's node is registered for the QTextTable, so this query returns that very node;
    // indexOfChild() relies on it when it compares parents.
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_table.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return QString();
        const QTextTableCell cell = m_table->cellAt(m_row, m_column);
        QTextCursor content = cell.firstCursorPosition();
        // The anchor stays at the cell's start while the position moves to its end, which selects
        // the whole content.
        content.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        // selectedText() separates paragraphs with U+2029, so two paragraphs would otherwise not
        // read as two lines.
        return content.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    }

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QTextTableCell cell = m_table->cellAt(m_row, m_column);
        QAbstractTextDocumentLayout *layout = m_table->document()->documentLayout();
        QRectF bounds;
        for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
            // The iterator also stops at nested frames, where the current block is invalid. The
            // union starts from a null rectangle, which united() ignores.
            if (it.currentBlock().isValid())
                bounds = bounds.united(layout->blockBoundingRect(it.currentBlock()));
        }
        // The cell's text grown by the cell's padding and border: its box.
        const QTextTableFormat format = m_table->format();
        // A padding of 4, a border of 1 and a spacing of 2 give 4 + 1 + 1 = 6 on each side.
        const qreal margin = format.cellPadding() + format.border() + format.cellSpacing() / 2;
        return onScreen(m_view, bounds.adjusted(-margin, -margin, margin, margin));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.readOnly = m_view->isReadOnly();
        const QRect shown(m_view->viewport()->mapToGlobal(QPoint()), m_view->viewport()->size());
        // Both rectangles are in screen coordinates; a cell scrolled out of the viewport has no
        // overlap with it.
        state.offscreen = !shown.intersects(rect());
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The casts matter: each base interface has its own address within the object, and the
        // caller gets an untyped pointer.
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // The table cell interface.
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    // An invalid cell reports an extent of 1, the same as an unmerged one.
    int columnExtent() const override { return isValid() ? m_table->cellAt(m_row, m_column).columnSpan() : 1; }
    int rowExtent() const override { return isValid() ? m_table->cellAt(m_row, m_column).rowSpan() : 1; }
    QAccessibleInterface *table() const override { return parent(); }

    // Putting the caret in the cell.
    QStringList actionNames() const override { return isValid() ? QStringList{setFocusAction()} : QStringList{}; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    void doAction(const QString &name) override
    {
        // Validity is checked again here, as the table may have changed since the client read the
        // action names.
        if (name != setFocusAction() || !isValid())
            return;
        // The caret moves first, so the view gains the focus with the caret already in the cell.
        m_view->setTextCursor(m_table->cellAt(m_row, m_column).firstCursorPosition());
        m_view->setFocus(Qt::OtherFocusReason);
    }

private:
    QPointer<QuillsteadTextView> m_view;
    QPointer<QTextTable> m_table;
    int m_row;
    int m_column;
};

// Registered with the table as its object: the table's end ends it, and with
// it the cells made for it.
class TableAccessible final : public QAccessibleInterface, public QAccessibleTableInterface {
public:
    TableAccessible(QuillsteadTextView *view, QTextTable *table) : m_view(view), m_table(table) {}

    ~TableAccessible() override
    {
        // The cells are registered without an object, so no object's destruction would release
        // them; the stored ids are the way to reach them.
        for (QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
    }

    bool isValid() const override { return m_view && m_table; }
    QObject *object() const override { return m_table; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view->viewport()) : nullptr;
    }
    QAccessibleInterface *child(int index) const override
    {
        // Children count row by row: with three columns, index 7 is row 2, column 1. The column
        // count is 0 once the table is gone, so the test also prevents a division by zero. An
        // index of -1 gives column -1, which cellAt() turns away.
        const int columns = columnCount();
        return columns > 0 ? cellAt(index / columns, index % columns) : nullptr;
    }
    // Counts grid positions, not distinct cells: a merged cell is reached from each position it
    // covers.
    int childCount() const override { return rowCount() * columnCount(); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // tableCellInterface() is not a const method, hence the cast; it yields null for a node
        // that is not a cell.
        const QAccessibleTableCellInterface *cell = const_cast<QAccessibleInterface *>(child)->tableCellInterface();
        // The reverse of child(): row 2, column 1 of three columns gives 7. The parent test keeps
        // a cell of another table from getting an index here.
        return cell && child->parent() == this ? cell->rowIndex() * columnCount() + cell->columnIndex() : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // The point is in screen coordinates, as rect() is. The search makes nodes for the cells
        // it passes; a point outside the cells' boxes gives null.
        for (int i = 0; i < childCount(); ++i) {
            if (QAccessibleInterface *cell = child(i); cell && cell->rect().contains(x, y))
                return cell;
        }
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Table; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return QString();
        if (kind == QAccessible::Name)
            return tr("Table");
        if (kind == QAccessible::Description)
            return tr("%1 rows, %2 columns").arg(rowCount()).arg(columnCount());
        return QString();
    }

    QRect rect() const override
    {
        return isValid() ? onScreen(m_view, m_table->document()->documentLayout()->frameBoundingRect(m_table)) : QRect();
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.readOnly = m_view->isReadOnly();
        const QRect shown(m_view->viewport()->mapToGlobal(QPoint()), m_view->viewport()->size());
        state.offscreen = !shown.intersects(rect());
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface *>(this) : nullptr;
    }

    // The table interface; the caret, not a cell selection, is what a text
    // view has, so no cell is reported selected.
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    int columnCount() const override { return isValid() ? m_table->columns() : 0; }
    int rowCount() const override { return isValid() ? m_table->rows() : 0; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        // Both counts are 0 for an invalid table, so this also keeps cells from being made without
        // a view or table.
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return nullptr;
        const QPair<int, int> key(row, column);
        // The id is kept rather than the pointer: if the cell was deleted elsewhere, the lookup
        // gives null and a new node takes its place under the same key.
        if (const auto kept = m_cells.constFind(key); kept != m_cells.constEnd()) {
            if (QAccessibleInterface *existing = QAccessible::accessibleInterface(*kept))
                return existing;
        }
        auto *cell = new CellAccessible(m_view, m_table, row, column);
        // Registering hands the cell to QAccessible and yields the id that the destructor needs.
        m_cells.insert(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface *> selectedCells() const override { return {}; }
    QString columnDescription(int) const override { return QString(); }
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

private:
    QPointer<QuillsteadTextView> m_view;
    QPointer<QTextTable> m_table;
    // Row and column to the cell made for them; made when first asked for.
    mutable QHash<QPair<int, int>, QAccessible::Id> m_cells;
};

// The text view's page: its widgets, then its tables. It hands the keyboard
// focus to the text view, so it is never the focused node itself.
class NoteTextPageAccessible final : public QAccessibleWidget {
public:
    explicit NoteTextPageAccessible(QuillsteadTextView *view) : QAccessibleWidget(view->viewport()), m_view(view) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = false;
        return state;
    }

    int childCount() const override { return QAccessibleWidget::childCount() + int(tables().size()); }

    QAccessibleInterface *child(int index) const override
    {
        // Tables are numbered after the widgets: with two widgets, index 3 is the second table.
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        const QList<QTextTable *> shown = tables();
        if (index - widgets >= shown.size())
            return nullptr;
        QTextTable *table = shown.at(index - widgets);
        // The cast accepts only a table node of this kind; an interface of another type for the
        // same object is passed over.
        if (QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(table); existing
            && dynamic_cast<TableAccessible *>(existing))
            return existing;
        auto *made = new TableAccessible(m_view, table);
        // Registration ties the node to the table object, so the next query finds it, and so does
        // parent() of its cells.
        QAccessible::registerAccessibleInterface(made);
        return made;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Only a table's node has a QTextTable as its object; cells have none and fall through to
        // the search among widgets. A table no longer in the document's list gives -1.
        if (auto *table = qobject_cast<QTextTable *>(child ? child->object() : nullptr)) {
            const qsizetype at = tables().indexOf(table);
            return at < 0 ? -1 : QAccessibleWidget::childCount() + int(at);
        }
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    // The list is gathered anew on each call, so indexes follow tables being added or removed. It
    // is empty once the view is gone.
    QList<QTextTable *> tables() const { return m_view ? tablesOf(m_view->document()) : QList<QTextTable *>(); }

    QPointer<QuillsteadTextView> m_view;
};

QAccessibleInterface *pageFactory(const QString &className, QObject *object)
{
    // Qt asks with the object's class name and then with those of its base classes; null leaves
    // the object to the other factories.
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    auto *view = qobject_cast<QuillsteadTextView *>(object->parent());
    // Other plain widgets can have the text view as parent too, so the object must be its viewport
    // itself.
    return view && view->viewport() == object ? new NoteTextPageAccessible(view) : nullptr;
}

} // namespace

void NoteTableAccessibility::install()
{
    // The static's initializer runs once, so repeated calls install the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(pageFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
