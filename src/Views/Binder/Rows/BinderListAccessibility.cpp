#include "BinderListAccessibility.h"

#include "BinderListModel.h"
#include "BinderListView.h"
#include "BinderRowWidgets.h"

#include "Platform/UuidKey.h"
#include "Platform/Widgets/PopupAccessibility.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

namespace {

using Kind = BinderListRow::Kind;

// What a painted row is known by across the list's rebuilds.
struct RowKey {
    Kind kind = Kind::note;
    QUuid id;
    QString title; // tag rows have no id

    static RowKey of(const BinderListRow &row)
    {
        return {row.kind, row.id, row.kind == Kind::tag ? row.title : QString()};
    }
    bool operator==(const RowKey &) const = default;
};

size_t qHash(const RowKey &key, size_t seed = 0)
{
    return qHashMulti(seed, int(key.kind), UuidKey(key.id), key.title);
}

// Where each row is, by its key. A row's item remembers where it was last
// found and the list moves that place with inserted and removed rows, so a
// reader's calls on a row cost the same wherever the row is; this table is
// built only when a row is not where its item thought, once per change.
class RowIndex {
public:
    explicit RowIndex(const BinderListView *list) : m_list(list) {}

    // Let go at once: at a million rows the table is tens of megabytes.
    void invalidate()
    {
        m_rows = {};
        m_built = false;
    }

    // The row with this key, or -1; `hint` is where it was last found.
    int find(const RowKey &key, int hint) const
    {
        const QList<BinderListRow> &rows = m_list->binderModel()->rows();
        if (holds(rows, hint, key))
            return hint;
        // Rows changed before the list heard of it are not looked up in the old table.
        if (!m_built || m_builtSize != rows.size() || m_builtData != rows.constData())
            build(rows);
        const int at = m_rows.value(key, -1);
        return holds(rows, at, key) ? at : -1;
    }

    static bool holds(const QList<BinderListRow> &rows, int at, const RowKey &key)
    {
        return at >= 0 && at < rows.size() && RowKey::of(rows.at(at)) == key;
    }

private:
    void build(const QList<BinderListRow> &rows) const
    {
        m_rows.clear();
        m_rows.reserve(rows.size());
        // Backwards, so a key listed twice while a rebuild streams in names its first row.
        for (qsizetype i = rows.size() - 1; i >= 0; --i)
            m_rows.insert(RowKey::of(rows.at(i)), int(i));
        m_built = true;
        m_builtSize = rows.size();
        m_builtData = rows.constData();
    }

    const BinderListView *m_list;
    mutable QHash<RowKey, int> m_rows;
    mutable bool m_built = false;
    mutable qsizetype m_builtSize = 0;
    mutable const BinderListRow *m_builtData = nullptr;
};

QRect globalRect(const BinderListView *list, const QRect &viewportRect)
{
    return QRect(list->viewport()->mapToGlobal(viewportRect.topLeft()), viewportRect.size());
}

// The row a screen reader is on: the list's current row while the list has
// the keyboard. The row reports the focus, not the list.
bool holdsKeyboardAt(const BinderListView *list, int row)
{
    return list && row >= 0 && PopupAccessibility::holdsKeyboard(list) && list->currentIndex().row() == row;
}

class PaintedRowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PaintedRowAccessible(BinderListView *list, const RowIndex &index, const RowKey &key, int row)
        : m_list(list), m_index(index), m_key(key), m_row(row)
    {
    }

    bool isValid() const override { return row() >= 0; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_list.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text kind) const override
    {
        const int at = row();
        if (at < 0)
            return QString();
        const QModelIndex index = m_list->binderModel()->index(at);
        switch (kind) {
        case QAccessible::Name:
            return index.data(Qt::AccessibleTextRole).toString();
        case QAccessible::Description:
            return index.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return QString();
        }
    }

    QRect rect() const override
    {
        const int at = row();
        return at < 0 ? QRect() : globalRect(m_list, m_list->visualRect(m_list->binderModel()->index(at)));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const int at = row();
        if (at < 0) {
            state.invalid = true;
            return state;
        }
        const BinderListRow &shown = m_list->binderModel()->row(at);
        state.selectable = true;
        state.selected = shown.isSelected;
        state.focusable = true;
        state.focused = holdsKeyboardAt(m_list, at);
        state.expandable = shown.kind == Kind::folder && shown.hasChevron;
        state.expanded = state.expandable && shown.isExpanded;
        state.collapsed = state.expandable && !shown.isExpanded;
        state.invisible = !m_list->isVisible();
        state.offscreen =
            state.invisible || !m_list->viewport()->rect().intersects(m_list->visualRect(m_list->binderModel()->index(at)));
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        const int at = row();
        if (at < 0)
            return {};
        const BinderListRow &shown = m_list->binderModel()->row(at);
        QStringList names{pressAction()};
        if (shown.kind == Kind::folder && shown.hasChevron)
            names.append(toggleAction());
        if (shown.kind != Kind::tag)
            names.append(showMenuAction());
        return names;
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    void doAction(const QString &name) override
    {
        const int at = row();
        if (at < 0 || !actionNames().contains(name))
            return;
        if (name == showMenuAction())
            m_list->showRowMenu(at);
        else
            m_list->pressRow(at, name == toggleAction());
    }

    const RowKey &key() const { return m_key; }
    // Where the row is now, or -1 once it went.
    int row() const
    {
        m_row = m_list ? m_index.find(m_key, m_row) : -1;
        return m_row;
    }
    BinderListView *list() const { return m_list.data(); }
    // Where the row was last found, moved by the list as rows come and go.
    int lastRow() const { return m_row; }
    void setLastRow(int row) { m_row = row; }

private:
    QPointer<BinderListView> m_list;
    const RowIndex &m_index;
    RowKey m_key;
    mutable int m_row;
};

// A row of widgets, read as one list item holding its buttons.
class WidgetRowAccessible final : public QAccessibleWidget {
public:
    explicit WidgetRowAccessible(BinderRowWidget *row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    QAccessibleInterface *parent() const override
    {
        if (BinderListView *shownIn = list())
            return QAccessible::queryAccessibleInterface(shownIn);
        return QAccessibleWidget::parent();
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return rowWidget()->rowTitle();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // The list keeps the keyboard on a row of widgets too.
        const BinderListView *shownIn = list();
        if (shownIn)
            state.focusable = true;
        if (shownIn && !state.focused)
            state.focused = holdsKeyboardAt(shownIn, shownIn->currentIndex().row())
                            && shownIn->indexWidget(shownIn->currentIndex()) == widget();
        return state;
    }

    QStringList actionNames() const override
    {
        return rowWidget()->pressAction() ? QStringList{pressAction()} : QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        if (name == pressAction() && rowWidget()->pressAction())
            rowWidget()->pressAction()();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    BinderRowWidget *rowWidget() const { return static_cast<BinderRowWidget *>(widget()); }

    BinderListView *list() const
    {
        for (QWidget *above = widget()->parentWidget(); above; above = above->parentWidget()) {
            if (auto *found = qobject_cast<BinderListView *>(above))
                return found;
        }
        return nullptr;
    }
};

class ListAccessible;

// The lists' interfaces that exist, so the lists' changes reach them without making one.
QHash<const BinderListView *, ListAccessible *> &listInterfaces()
{
    static QHash<const BinderListView *, ListAccessible *> lists;
    return lists;
}

class ListAccessible final : public QAccessibleWidget {
public:
    explicit ListAccessible(BinderListView *list) : QAccessibleWidget(list, QAccessible::List), m_index(list)
    {
        listInterfaces().insert(list, this);
    }

    ~ListAccessible() override
    {
        listInterfaces().remove(list());
        for (QAccessible::Id id : std::as_const(m_painted))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(list()->binderModel()->rows().size() + overlays().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<BinderListRow> &rows = list()->binderModel()->rows();
        if (index < 0)
            return nullptr;
        if (index >= rows.size()) {
            const QList<QWidget *> over = overlays();
            return index - rows.size() < over.size() ? QAccessible::queryAccessibleInterface(over.at(index - rows.size()))
                                                      : nullptr;
        }
        const BinderListRow &row = rows.at(index);
        if (row.hasRowWidget()) {
            QWidget *widget = list()->rowWidget(index);
            return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
        }
        const RowKey key = RowKey::of(row);
        if (PaintedRowAccessible *existing = kept(key)) {
            // The row asked for by its place is where the item is.
            existing->setLastRow(index);
            return existing;
        }
        auto *item = new PaintedRowAccessible(list(), m_index, key, index);
        m_painted.insert(key, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (QObject *object = child->object()) {
            auto *widget = qobject_cast<QWidget *>(object);
            if (const BinderListRow *made = list()->rowOfWidget(widget)) {
                // While a rebuild streams in, its row may be listed again further on, with the widget there.
                const QList<BinderListRow> &rows = list()->binderModel()->rows();
                for (int at = m_index.find(RowKey::of(*made), -1); at >= 0 && at < rows.size(); ++at) {
                    if (rows.at(at).hasRowWidget() && list()->indexWidget(list()->binderModel()->index(at)) == widget)
                        return at;
                }
                return -1;
            }
            const qsizetype over = overlays().indexOf(widget);
            return over < 0 ? -1 : int(list()->binderModel()->rows().size() + over);
        }
        const auto *painted = dynamic_cast<const PaintedRowAccessible *>(child);
        return painted && painted->list() == list() ? painted->row() : -1;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (state.focused && holdsKeyboardAt(list(), list()->currentIndex().row()))
            state.focused = false;
        return state;
    }

    QAccessibleInterface *focusChild() const override
    {
        const int current = list()->currentIndex().row();
        return holdsKeyboardAt(list(), current) ? child(current) : nullptr;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint local = list()->viewport()->mapFromGlobal(QPoint(x, y));
        for (QWidget *over : overlays()) {
            if (over->geometry().contains(local))
                return QAccessible::queryAccessibleInterface(over);
        }
        const QModelIndex index = list()->indexAt(local);
        return index.isValid() ? child(index.row()) : nullptr;
    }

    // Kept items follow their rows: O(kept) for a change, whatever the list's length.
    void rowsInserted(int first, int last)
    {
        m_index.invalidate();
        const int count = last - first + 1;
        forEachKept([&](PaintedRowAccessible &item) {
            if (item.lastRow() >= first)
                item.setLastRow(item.lastRow() + count);
        });
    }

    void rowsRemoved(int first, int last)
    {
        m_index.invalidate();
        const int count = last - first + 1;
        bool lost = false;
        forEachKept([&](PaintedRowAccessible &item) {
            if (item.lastRow() > last) {
                item.setLastRow(item.lastRow() - count);
            } else if (item.lastRow() >= first) {
                // A rebuild streaming in may have listed the row again elsewhere.
                item.setLastRow(-1);
                lost = true;
            }
        });
        if (lost)
            dropGone();
    }

    // Rows from `first` to `last` may be other rows now.
    void rowsReplaced(int first, int last)
    {
        m_index.invalidate();
        const QList<BinderListRow> &rows = list()->binderModel()->rows();
        bool lost = false;
        forEachKept([&](PaintedRowAccessible &item) {
            if (item.lastRow() >= first && item.lastRow() <= last && !RowIndex::holds(rows, item.lastRow(), item.key()))
                lost = true;
        });
        if (lost)
            dropGone();
    }

private:
    BinderListView *list() const { return static_cast<BinderListView *>(widget()); }

    PaintedRowAccessible *kept(const RowKey &key) const
    {
        const auto found = m_painted.constFind(key);
        return found == m_painted.cend() ? nullptr
                                         : static_cast<PaintedRowAccessible *>(QAccessible::accessibleInterface(*found));
    }

    template <typename Visit>
    void forEachKept(Visit visit)
    {
        for (QAccessible::Id id : std::as_const(m_painted)) {
            if (auto *item = static_cast<PaintedRowAccessible *>(QAccessible::accessibleInterface(id)))
                visit(*item);
        }
    }

    // Drops the items of rows that are gone.
    void dropGone()
    {
        for (auto item = m_painted.begin(); item != m_painted.end();) {
            const auto *painted = static_cast<PaintedRowAccessible *>(QAccessible::accessibleInterface(item.value()));
            if (painted && painted->row() >= 0) {
                ++item;
                continue;
            }
            QAccessible::deleteAccessibleInterface(item.value());
            item = m_painted.erase(item);
        }
    }

    // Visible widgets over the rows that are no row of their own: the line
    // naming a row.
    QList<QWidget *> overlays() const
    {
        QList<QWidget *> found;
        for (QWidget *child : list()->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!child->isHidden() && !qobject_cast<BinderRowWidget *>(child) && !list()->rowOfWidget(child))
                found.append(child);
        }
        return found;
    }

    RowIndex m_index;
    mutable QHash<RowKey, QAccessible::Id> m_painted;
};

QAccessibleInterface *binderFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("BinderListView"))
        return new ListAccessible(static_cast<BinderListView *>(object));
    if (className == QLatin1String("BinderRowWidget"))
        return new WidgetRowAccessible(static_cast<BinderRowWidget *>(object));
    return nullptr;
}

} // namespace

void BinderListAccessibility::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(binderFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void BinderListAccessibility::rowsInserted(BinderListView *list, int first, int last)
{
    if (ListAccessible *accessible = listInterfaces().value(list))
        accessible->rowsInserted(first, last);
}

void BinderListAccessibility::rowsRemoved(BinderListView *list, int first, int last)
{
    if (ListAccessible *accessible = listInterfaces().value(list))
        accessible->rowsRemoved(first, last);
}

void BinderListAccessibility::rowsReplaced(BinderListView *list, int first, int last)
{
    if (ListAccessible *accessible = listInterfaces().value(list))
        accessible->rowsReplaced(first, last);
}

void BinderListAccessibility::rowsChanged(BinderListView *list)
{
    // The bridge answers a reorder with a signal for every row, about 0.2 ms
    // each while a screen reader listens: 100,000 rows held the loop for 20 s.
    // A rebuild coming a part at a time is told once its last part is in, and
    // a list longer than this is read as a reader asks, like Qt's own lists.
    constexpr int mostRowsAnnounced = 500;
    const BinderListModel *model = list->binderModel();
    if (!QAccessible::isActive() || model->rowsArriving() || model->rowCount() > mostRowsAnnounced)
        return;
    QAccessibleEvent event(list, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}
