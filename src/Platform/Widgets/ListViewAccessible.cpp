/*
 * Presents a list view, or a tree view read as its top rows, to assistive technologies as one node
 * with a child for each model row. A child is made when first asked for and kept by row number, so
 * the whole set is dropped once the model's rows change or the view shows another model. Children
 * store no text or state: they read the model and view at each call, and answer as invalid once
 * their row has gone. Actions are queued on the view and replayed there as mouse, key or context
 * menu events. Apart from this, a hook on the application's focus changes announces the current
 * row of a view that gains the keyboard.
 */
#include "ListViewAccessible.h"

#include "PopupAccessibility.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QTreeView>
#include <QWindow>

namespace {

// Asked when the view is made, before its owner sets it up: any tree is
// read as the list of its top rows.
bool readAsList(const QObject *object)
{
    return qobject_cast<const QListView *>(object) || qobject_cast<const QTreeView *>(object);
}

// The column that names a row.
int nameColumn(const QAbstractItemView *view)
{
    const auto *list = qobject_cast<const QListView *>(view);
    // A list may show a column other than the first; a tree's rows are named by column 0.
    return list ? list->modelColumn() : 0;
}

bool rowHidden(const QAbstractItemView *view, const QModelIndex &index)
{
    if (const auto *list = qobject_cast<const QListView *>(view))
        return list->isRowHidden(index.row());
    // What is not a list here is a tree, since create() admits no other kind, so the cast needs no
    // check.
    return static_cast<const QTreeView *>(view)->isRowHidden(index.row(), index.parent());
}

// The other columns a tree shows for a row, each under its heading.
QString otherColumns(const QAbstractItemView *view, const QModelIndex &index)
{
    const auto *tree = qobject_cast<const QTreeView *>(view);
    if (!tree)
        return {};
    QStringList parts;
    const int columns = index.model()->columnCount(index.parent());
    for (int column = 0; column < columns; ++column) {
        // A row "notes.txt" with the columns Size "4 KB", Type "" and Modified "Monday" reads
        // "Size: 4 KB, Modified: Monday": the naming column, hidden columns and empty cells are
        // left out, heading and all.
        if (column == index.column() || tree->isColumnHidden(column))
            continue;
        const QString value = index.siblingAtColumn(column).data(Qt::DisplayRole).toString();
        if (value.isEmpty())
            continue;
        const QString heading = index.model()->headerData(column, Qt::Horizontal).toString();
        parts << (heading.isEmpty() ? value : heading + QStringLiteral(": ") + value);
    }
    return parts.join(QStringLiteral(", "));
}

// Where an item is in its view's viewport, scrolled into sight first.
QPoint itemCentre(QAbstractItemView *view, const QModelIndex &index)
{
    // The order matters: visualRect() is in viewport coordinates and changes with scrolling, so a
    // centre taken first could lie outside the viewport, where no click would reach the item.
    view->scrollTo(index);
    return view->visualRect(index).center();
}

// One row as a node without children. A row has no QObject of its own, so object() is null and the
// node is known by the id that ListViewAccessible::child() registers. Qt's registry holds it until
// dropItems() deletes it by that id.
class ListItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ListItemAccessible(QAbstractItemView *view, const QModelIndex &index) : m_view(view), m_index(index) {}

    // After the view is given another model the index can still be valid in the old one, so the
    // two models are compared as well.
    bool isValid() const override { return m_view && m_index.isValid() && m_index.model() == m_view->model(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return QString();
        switch (kind) {
        case QAccessible::Name: {
            const QString spoken = m_index.data(Qt::AccessibleTextRole).toString();
            return spoken.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : spoken;
        }
        case QAccessible::Description: {
            const QString given = m_index.data(Qt::AccessibleDescriptionRole).toString();
            return given.isEmpty() ? otherColumns(m_view, m_index) : given;
        }
        default:
            return QString();
        }
    }

    QRect rect() const override
    {
        // A hidden row has no place on the screen; for the others the viewport's coordinates are
        // turned into the screen's, which accessible rectangles use.
        if (!isValid() || rowHidden(m_view, m_index))
            return QRect();
        const QRect local = m_view->visualRect(m_index);
        return QRect(m_view->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const Qt::ItemFlags flags = m_index.flags();
        const QItemSelectionModel *selection = m_view->selectionModel();
        if (flags & Qt::ItemIsSelectable) {
            state.selectable = true;
            state.focusable = true;
            state.multiSelectable = m_view->selectionMode() == QAbstractItemView::MultiSelection;
            state.extSelectable = m_view->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        state.selected = selection && selection->isSelected(m_index);
        // A tree's current cell may be in any column of its row.
        const QModelIndex current = m_view->currentIndex();
        // The parent is compared too because row numbers repeat in a tree: with row 2 under an
        // expanded branch current, top row 2 has the same number but another parent, and must not
        // report the focus.
        state.focused = PopupAccessibility::holdsKeyboard(m_view) && current.row() == m_index.row()
                        && current.parent() == m_index.parent();
        state.disabled = !(flags & Qt::ItemIsEnabled);
        if (flags & Qt::ItemIsUserCheckable) {
            state.checkable = true;
            state.checked = m_index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        }
        const QRect shown = m_view->visualRect(m_index);
        // A row scrolled wholly out of the viewport counts as invisible, just as a hidden one
        // does.
        state.invisible = rowHidden(m_view, m_index) || !m_view->viewport()->rect().intersects(shown);
        state.offscreen = state.invisible;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        // A disabled or vanished row offers nothing to do.
        if (!isValid() || !(m_index.flags() & Qt::ItemIsEnabled))
            return {};
        QStringList names{toggleAction(), pressAction()};
        // Only under these two policies does a context menu event reach the view's signal or its
        // own handler, which is what showMenu() relies on.
        if (m_view->contextMenuPolicy() == Qt::CustomContextMenu || m_view->contextMenuPolicy() == Qt::DefaultContextMenu)
            names << showMenuAction();
        return names;
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    void doAction(const QString &name) override
    {
        if (!isValid())
            return;
        // The call captures copies and not `this`: the rows may change before it runs, and
        // dropItems() would then have deleted this item. The persistent index follows its row if
        // that moves, and both are checked again when the turn comes.
        const QPointer<QAbstractItemView> view = m_view;
        const QPersistentModelIndex index = m_index;
        QMetaObject::invokeMethod(view, [view, index, name] {
            if (!view || !index.isValid() || index.model() != view->model())
                return;
            if (name == toggleAction())
                click(view, index);
            else if (name == pressAction())
                pressReturn(view, index);
            else if (name == showMenuAction())
                showMenu(view, index);
        }, Qt::QueuedConnection);
    }

private:
    // The view is passed as a guarded pointer because handling the press may destroy it; it is
    // looked at again before the release is sent.
    static void click(const QPointer<QAbstractItemView> &view, const QModelIndex &index)
    {
        const QPoint at = itemCentre(view, index);
        QWidget *viewport = view->viewport();
        const QPoint global = viewport->mapToGlobal(at);
        // The last button argument is what is held after the event: the left button for the press,
        // none for the release.
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        if (!view)
            return;
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &release);
    }

    static void pressReturn(const QPointer<QAbstractItemView> &view, const QModelIndex &index)
    {
        // Return acts on the current item, so the row must be made current first. The keys go to
        // the view itself, while pointer events go to its viewport.
        view->setCurrentIndex(index);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(view, &press);
        if (!view)
            return;
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(view, &release);
    }

    static void showMenu(const QPointer<QAbstractItemView> &view, const QModelIndex &index)
    {
        // Made current first, so that a handler which goes by the current row offers the menu for
        // this one. The event carries the item's centre, scrolled into sight, both in the
        // viewport's and in screen coordinates.
        view->setCurrentIndex(index);
        const QPoint at = itemCentre(view, index);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
    }

    QPointer<QAbstractItemView> m_view;
    QPersistentModelIndex m_index;
};

// Tells of the current row of a list that took the keyboard, after Qt has
// told of the list: on the next turn.
void announceCurrentRow(QWidget *, QWidget *now)
{
    auto *view = qobject_cast<QAbstractItemView *>(now);
    // Focus changes arrive from the whole application; other widgets, and runs with no assistive
    // technology listening, stop here.
    if (!view || !readAsList(view) || !QAccessible::isActive())
        return;
    // The view is also the context of the queued call, so the call is dropped if the view is
    // destroyed first. The keyboard may have moved on by then, hence the second look inside.
    QMetaObject::invokeMethod(view, [view] {
        const QModelIndex current = view->currentIndex();
        if (!PopupAccessibility::holdsKeyboard(view) || !current.isValid())
            return;
        QAccessibleEvent focused(view, QAccessible::Focus);
        // The child number is the row, the same numbering child() answers to.
        focused.setChild(current.row());
        QAccessible::updateAccessibility(&focused);
    }, Qt::QueuedConnection);
}

} // namespace

// A tree gets the list role too, to match children that are list items.
ListViewAccessible::ListViewAccessible(QAbstractItemView *view) : QAccessibleWidget(view, QAccessible::List) {}

void ListViewAccessible::announceRowsOnFocus()
{
    // The static initialiser runs once, so further calls add no second connection and a row is not
    // announced twice. The application object must exist by the first call, as it is the sender.
    static const bool installed = [] {
        QObject::connect(qApp, &QApplication::focusChanged, qApp, &announceCurrentRow);
        return true;
    }();
    Q_UNUSED(installed);
}

ListViewAccessible::~ListViewAccessible()
{
    // The watcher belongs to the model, which may outlive this interface, and its connections call
    // back into `this`; they have to go first. The items are then taken out of Qt's registry,
    // where they would otherwise stay.
    delete m_watcher.data();
    dropItems();
}

QAccessibleInterface *ListViewAccessible::create(QObject *object)
{
    return readAsList(object) ? new ListViewAccessible(static_cast<QAbstractItemView *>(object)) : nullptr;
}

QAbstractItemView *ListViewAccessible::view() const
{
    return static_cast<QAbstractItemView *>(widget());
}

void ListViewAccessible::watchModel() const
{
    QAbstractItemModel *model = view()->model();
    // Both guarded pointers clear themselves when the model is destroyed, so a new model at the
    // same address is not taken for the old one.
    if (m_watcher && m_model == model)
        return;
    delete m_watcher.data();
    dropItems();
    m_model = model;
    if (!model)
        return;
    // As the receiver of the connections below, the watcher cuts them all when it is deleted,
    // whether by the next model's arrival or along with its own model.
    m_watcher = new QObject(model);
    const auto drop = [this] { dropItems(); };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, m_watcher, drop);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, m_watcher, drop);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, m_watcher, drop);
    QObject::connect(model, &QAbstractItemModel::modelReset, m_watcher, drop);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, m_watcher, drop);
}

void ListViewAccessible::dropItems() const
{
    m_rows.clear();
    // The table is emptied before the interfaces are deleted, so a call that came back here
    // meanwhile would find no id of an item half gone.
    const QHash<int, QAccessible::Id> items = std::exchange(m_items, {});
    for (QAccessible::Id id : items)
        QAccessible::deleteAccessibleInterface(id);
}

int ListViewAccessible::childCount() const
{
    const QAbstractItemModel *model = view()->model();
    // Hidden rows are counted, which keeps a child's number equal to its model row; they report
    // themselves invisible instead.
    return model ? model->rowCount(view()->rootIndex()) : 0;
}

QAccessibleInterface *ListViewAccessible::child(int index) const
{
    // Comes before the lookup, or a row number could find an item made for another model.
    watchModel();
    if (index < 0 || index >= childCount())
        return nullptr;
    // An id whose interface is no longer registered falls through, and a fresh item replaces it.
    if (const auto kept = m_items.constFind(index); kept != m_items.constEnd()) {
        if (QAccessibleInterface *existing = QAccessible::accessibleInterface(*kept))
            return existing;
    }
    const QModelIndex modelIndex = view()->model()->index(index, nameColumn(view()), view()->rootIndex());
    auto *item = new ListItemAccessible(view(), modelIndex);
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(item);
    m_items.insert(index, id);
    m_rows.insert(id, index);
    return item;
}

int ListViewAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child));
    // An interface that is not among the kept items gives -1.
    return m_rows.value(id, -1);
}

QAccessibleInterface *ListViewAccessible::childAt(int x, int y) const
{
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessible::State ListViewAccessible::state() const
{
    // The focus is on the current item, which reports it, not on both.
    QAccessible::State state = QAccessibleWidget::state();
    // The list keeps the focus only while it holds the keyboard with no current item, as an empty
    // list does.
    if (state.focused && (view()->currentIndex().isValid() || !PopupAccessibility::holdsKeyboard(view())))
        state.focused = false;
    return state;
}

QAccessibleInterface *ListViewAccessible::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    // Without a current row there is no focused child, and the list answers for itself.
    return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
}
