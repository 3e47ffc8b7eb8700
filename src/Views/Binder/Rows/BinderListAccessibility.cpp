#include "BinderListAccessibility.h"

#include "BinderListModel.h"
#include "BinderListView.h"
#include "BinderRowWidgets.h"

#include "Platform/UuidKey.h"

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

int rowOf(const BinderListView *list, const RowKey &key)
{
    if (!list)
        return -1;
    const QList<BinderListRow> &rows = list->binderModel()->rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).hasRowWidget() && RowKey::of(rows.at(i)) == key)
            return i;
    }
    return -1;
}

QRect globalRect(const BinderListView *list, const QRect &viewportRect)
{
    return QRect(list->viewport()->mapToGlobal(viewportRect.topLeft()), viewportRect.size());
}

class PaintedRowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PaintedRowAccessible(BinderListView *list, const RowKey &key) : m_list(list), m_key(key) {}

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

private:
    int row() const { return rowOf(m_list, m_key); }

    QPointer<BinderListView> m_list;
    RowKey m_key;
};

// A row of widgets, read as one list item holding its buttons.
class WidgetRowAccessible final : public QAccessibleWidget {
public:
    explicit WidgetRowAccessible(BinderRowWidget *row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    QAccessibleInterface *parent() const override
    {
        for (QWidget *above = widget()->parentWidget(); above; above = above->parentWidget()) {
            if (auto *list = qobject_cast<BinderListView *>(above))
                return QAccessible::queryAccessibleInterface(list);
        }
        return QAccessibleWidget::parent();
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return rowWidget()->rowTitle();
        return QAccessibleWidget::text(kind);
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
};

class ListAccessible final : public QAccessibleWidget {
public:
    explicit ListAccessible(BinderListView *list) : QAccessibleWidget(list, QAccessible::List) {}

    ~ListAccessible() override
    {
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
            QWidget *widget = list()->indexWidget(list()->binderModel()->index(index));
            return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
        }
        const RowKey key = RowKey::of(row);
        if (const auto kept = m_painted.constFind(key); kept != m_painted.constEnd()) {
            if (QAccessibleInterface *existing = QAccessible::accessibleInterface(*kept))
                return existing;
        }
        auto *item = new PaintedRowAccessible(list(), key);
        m_painted.insert(key, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (QObject *object = child->object()) {
            const QList<BinderListRow> &rows = list()->binderModel()->rows();
            for (int i = 0; i < rows.size(); ++i) {
                if (rows.at(i).hasRowWidget() && list()->indexWidget(list()->binderModel()->index(i)) == object)
                    return i;
            }
            const qsizetype over = overlays().indexOf(qobject_cast<QWidget *>(object));
            return over < 0 ? -1 : int(rows.size() + over);
        }
        const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child));
        for (auto kept = m_painted.cbegin(); kept != m_painted.cend(); ++kept) {
            if (kept.value() == id)
                return rowOf(list(), kept.key());
        }
        return -1;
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

    // Drops the items of rows that are gone.
    void prune()
    {
        for (auto kept = m_painted.begin(); kept != m_painted.end();) {
            if (rowOf(list(), kept.key()) >= 0) {
                ++kept;
                continue;
            }
            QAccessible::deleteAccessibleInterface(kept.value());
            kept = m_painted.erase(kept);
        }
    }

private:
    BinderListView *list() const { return static_cast<BinderListView *>(widget()); }

    // Visible widgets over the rows that are no row of their own: the line
    // naming a row.
    QList<QWidget *> overlays() const
    {
        QList<QWidget *> found;
        const QList<BinderListRow> &rows = list()->binderModel()->rows();
        for (QWidget *child : list()->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->isHidden() || qobject_cast<BinderRowWidget *>(child))
                continue;
            bool isRowWidget = false;
            for (int i = 0; i < rows.size() && !isRowWidget; ++i)
                isRowWidget = list()->indexWidget(list()->binderModel()->index(i)) == child;
            if (!isRowWidget)
                found.append(child);
        }
        return found;
    }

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

void BinderListAccessibility::rowsChanged(BinderListView *list)
{
    if (!QAccessible::isActive())
        return;
    if (auto *accessible = dynamic_cast<ListAccessible *>(QAccessible::queryAccessibleInterface(list)))
        accessible->prune();
    QAccessibleEvent event(list, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}
