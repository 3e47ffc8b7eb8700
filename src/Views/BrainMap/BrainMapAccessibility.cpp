/*
 * Gives the painted nodes of a BrainMapGraphView accessible objects, as children of the canvas's
 * own. Qt gets the canvas's interface from graphFactory; GraphAccessible then makes a
 * NodeAccessible when a child is first asked for and keeps its registered id under the node id. A
 * node object stores that id rather than a position and looks the position up on each call, so it
 * follows its node when the list is reordered. install() has to run before Qt first queries the
 * view, or the view gets another interface, and nodesChanged() has to follow changes to the nodes.
 */
#include "BrainMapAccessibility.h"

#include "BrainMapGraphView.h"

#include "Platform/Widgets/PopupAccessibility.h"
#include "State/BrainMap/BrainMapNode.h"
#include "State/BrainMap/BrainMapViewModel.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QWindow>

namespace {

// One node as a button without children. It has no QObject behind it, so Qt cannot track its
// lifetime: GraphAccessible registers it and deletes it by id.
class NodeAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    NodeAccessible(BrainMapGraphView *view, const QString &nodeID) : m_view(view), m_nodeID(nodeID) {}

    // Turns false once the view or its model is gone or the id no longer resolves; a client may
    // still hold the interface then.
    bool isValid() const override { return index() >= 0; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Button; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text kind) const override
    {
        const int at = index();
        if (at < 0)
            return QString();
        // A non-negative index also proves that the view and its model exist, since index() checks
        // both first.
        const BrainMapNode &node = m_view->viewModel()->nodes()[at];
        switch (kind) {
        case QAccessible::Name:
            return node.noteTitle;
        case QAccessible::Description:
            return QCoreApplication::translate("BrainMapAccessibility", "Tag %1").arg(node.tagName);
        default:
            return QString();
        }
    }

    QRect rect() const override
    {
        const int at = index();
        if (at < 0)
            return QRect();
        // The chip's rectangle can be fractional, so it is widened to whole points: 10.4 to 20.2
        // becomes 10 to 21. Only the corner is mapped to the screen; the size stays as it is.
        const QRect local = m_view->chipRect(at).toAlignedRect();
        return QRect(m_view->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const int at = index();
        if (at < 0) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.focused = PopupAccessibility::holdsKeyboard(m_view) && m_view->focusedNode() == at;
        const std::optional<QString> &selected = m_view->viewModel()->selectedNodeID();
        state.selected = selected && *selected == m_nodeID;
        state.invisible = !m_view->isVisible();
        // A chip that is partly in view still counts as on screen; a hidden view puts all its
        // chips off screen.
        state.offscreen = state.invisible || !m_view->rect().intersects(m_view->chipRect(at).toAlignedRect());
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: with two base classes the action interface lies at its own address
        // within the object, and the caller reads the returned void pointer as exactly that type.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        return {pressAction(), toggleAction(), showMenuAction(), setFocusAction()};
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    void doAction(const QString &name) override
    {
        // Looked up anew, because the node may have vanished after the client read the list of
        // actions; the request is then dropped.
        const int at = index();
        if (at < 0)
            return;
        if (name == pressAction()) {
            m_view->openNote(m_nodeID);
        } else if (name == toggleAction()) {
            m_view->toggleSelection(m_nodeID);
        } else if (name == setFocusAction()) {
            m_view->setFocusedNode(m_nodeID);
            m_view->setFocus(Qt::OtherFocusReason);
        } else if (name == showMenuAction()) {
            QMenu *menu = m_view->contextMenuForNode(at, m_view);
            // popup() returns at once, so the menu outlives this call and has to free itself when
            // closed.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(m_view->mapToGlobal(m_view->chipRect(at).center().toPoint()));
        }
    }

private:
    // The node's current position, or a negative number when the view is destroyed, has no model
    // or no longer has the node. The other methods rely on this one check before they touch the
    // view.
    int index() const
    {
        if (!m_view || !m_view->viewModel())
            return -1;
        return m_view->viewModel()->indexOfNode(m_nodeID);
    }

    // Becomes null when the view is destroyed, which this object may outlive.
    QPointer<BrainMapGraphView> m_view;
    QString m_nodeID;
};

// The canvas's interface. Its children follow the order of the model's nodes, so a child index is
// a node index, while the objects themselves are kept by node id.
class GraphAccessible final : public QAccessibleWidget {
public:
    explicit GraphAccessible(BrainMapGraphView *view) : QAccessibleWidget(view, QAccessible::Canvas) {}

    // The children sit in Qt's accessibility cache, which does not free them along with their
    // parent, so they are removed here by id.
    ~GraphAccessible() override
    {
        for (QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override
    {
        const BrainMapViewModel *vm = view()->viewModel();
        return vm ? int(vm->nodes().size()) : 0;
    }

    QAccessibleInterface *child(int index) const override
    {
        const BrainMapViewModel *vm = view()->viewModel();
        if (!vm || index < 0 || index >= vm->nodes().size())
            return nullptr;
        const QString &nodeID = vm->nodes()[index].id;
        // Returns the same object for a node each time, so clients can compare and hold on to it.
        // If Qt no longer knows the kept id, a new child is made and replaces the entry.
        if (const auto kept = m_children.constFind(nodeID); kept != m_children.constEnd()) {
            if (QAccessibleInterface *existing = QAccessible::accessibleInterface(*kept))
                return existing;
        }
        auto *node = new NodeAccessible(view(), nodeID);
        // Registering hands the object to Qt's cache; from here on it is deleted through its id,
        // not directly.
        m_children.insert(nodeID, QAccessible::registerAccessibleInterface(node));
        return node;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Goes from interface to id to node id to position. An interface that is not among the
        // kept children finds no node id and yields -1.
        const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child));
        const QString nodeID = m_children.key(id);
        const BrainMapViewModel *vm = view()->viewModel();
        return nodeID.isEmpty() || !vm ? -1 : vm->indexOfNode(nodeID);
    }

    QAccessibleInterface *focusChild() const override
    {
        return view()->hasFocus() && view()->focusedNode() >= 0 ? child(view()->focusedNode()) : nullptr;
    }

    // With a node focused, that node alone reports the focus.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (view()->focusedNode() >= 0 || !PopupAccessibility::holdsKeyboard(view()))
            state.focused = false;
        return state;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Clients pass screen coordinates, while nodeAt() works in the view's own.
        const int node = view()->nodeAt(QPointF(view()->mapFromGlobal(QPoint(x, y))));
        return node >= 0 ? child(node) : nullptr;
    }

    // Drops the children of nodes that are gone; whether the set changed.
    bool prune()
    {
        const BrainMapViewModel *vm = view()->viewModel();
        const qsizetype count = vm ? vm->nodes().size() : 0;
        // The count reveals added nodes, for which no child exists yet. It starts at 0, so a first
        // call with 3 nodes reports a change.
        bool changed = count != m_seenCount;
        m_seenCount = count;
        for (auto kept = m_children.begin(); kept != m_children.end();) {
            if (vm && vm->indexOfNode(kept.key()) >= 0) {
                ++kept;
                continue;
            }
            // The interface is deleted before its entry, which holds the only id for it; erase()
            // then returns the next entry, so the loop does not advance by itself.
            QAccessible::deleteAccessibleInterface(kept.value());
            kept = m_children.erase(kept);
            changed = true;
        }
        return changed;
    }

private:
    // The cast holds because graphFactory makes this class only for a BrainMapGraphView.
    BrainMapGraphView *view() const { return static_cast<BrainMapGraphView *>(widget()); }

    // Node id to the child made for it; made when first asked for.
    mutable QHash<QString, QAccessible::Id> m_children;
    qsizetype m_seenCount = 0;
};

// Called by Qt with a class name and the object. Null means the object is not handled here, and Qt
// goes on to its other factories.
QAccessibleInterface *graphFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("BrainMapGraphView") && object && object->isWidgetType())
        return new GraphAccessible(static_cast<BrainMapGraphView *>(object));
    return nullptr;
}

} // namespace

void BrainMapAccessibility::install()
{
    // The initialiser of a static local runs once, so repeated calls add the factory a single
    // time.
    static const bool installed = [] {
        QAccessible::installFactory(graphFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void BrainMapAccessibility::nodesChanged(BrainMapGraphView *view)
{
    // Without a listening client there is nothing to tell. Children left over are dropped by the
    // next call made while one is active, as prune() goes through all of them.
    if (!QAccessible::isActive())
        return;
    // Null if the view's interface is of another class, in which case nothing is pruned or
    // announced.
    auto *graph = dynamic_cast<GraphAccessible *>(QAccessible::queryAccessibleInterface(view));
    if (graph && graph->prune()) {
        QAccessibleEvent event(view, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}
