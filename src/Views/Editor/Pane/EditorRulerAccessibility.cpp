/*
 * Gives a painted ruler's markers a presence in Qt's accessibility tree. install() registers a
 * factory; when Qt asks it about a ruler it returns a RulerAccessible, which makes a
 * MarkerAccessible for a marker the first time that child is requested. A marker holds only the
 * ruler and an index, and reads indents and tab stops from the ruler at each call, so it has no
 * copy that could go stale. Changes travel the other way through the ruler's own setters.
 */
#include "EditorRulerAccessibility.h"

#include "EditorRuler.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// The action is listed and recognised by this same translated text, so actionNames() and
// doAction() must both take it from here.
QString addTabStopAction()
{
    return QCoreApplication::translate("EditorRuler", "Add Tab Stop");
}

// Markers 0 to 2 are the first-line, head and right indents; the tab stops follow.
constexpr int indentCount = 3;

// An index from 3 up stands for tab stop index - 3: marker 4 is the second stop. The index is a
// place, not an identity, so when a stop is removed the marker describes whichever stop now has
// that place, and the marker past the end turns invalid.
class MarkerAccessible final : public QAccessibleInterface,
                               public QAccessibleValueInterface,
                               public QAccessibleActionInterface {
public:
    MarkerAccessible(EditorRuler *ruler, int index) : m_ruler(ruler), m_index(index) {}

    // Checked against the present list: with two tab stops, indexes 0 to 4 are valid and 5 is not.
    // It also turns false once the ruler is destroyed, so it must come before any access to the
    // ruler's stops.
    bool isValid() const override { return m_ruler && m_index < indentCount + m_ruler->tabStops().size(); }
    // A marker has no QObject behind it, so Qt can't find or drop its interface through one;
    // RulerAccessible registers and deletes it by id instead.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_ruler ? m_ruler->window()->windowHandle() : nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_ruler.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Slider; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return isValid() ? QCoreApplication::translate("EditorRuler", "%1 pt").arg(position()) : QString();
        if (kind != QAccessible::Name)
            return QString();
        switch (m_index) {
        case 0:
            return QCoreApplication::translate("EditorRuler", "First Line Indent");
        case 1:
            return QCoreApplication::translate("EditorRuler", "Head Indent");
        case 2:
            return QCoreApplication::translate("EditorRuler", "Right Indent");
        default:
            if (!isValid())
                return QString();
            // Stops are numbered from 1 by their place in the list, whatever their kind, so marker
            // 3 ends in 1 and marker 4 in 2.
            return QCoreApplication::translate("EditorRuler", "%1 %2")
                .arg(EditorRuler::tabStopTitle(m_ruler->tabStops().at(m_index - indentCount).type))
                .arg(m_index - indentCount + 1);
        }
    }

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const double x = m_index == 0 ? m_ruler->firstLineIndentX()
            : m_index == 1            ? m_ruler->headIndentX()
            : m_index == 2            ? m_ruler->tailIndentX()
                                      : m_ruler->tabStopXs().value(m_index - indentCount);
        // A box 10 pixels wide around the painted position, over the ruler's full height: x =
        // 100.4 rounds to 100 and gives a left edge of 95. Accessibility clients expect screen
        // coordinates, hence the mapping that follows.
        const QRect local(int(std::round(x)) - 5, 0, 10, m_ruler->height());
        return QRect(m_ruler->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invalid = !isValid();
        state.invisible = !m_ruler || !m_ruler->isVisible();
        return state;
    }

    // Indents offer a value but no actions, because they have no kind to change and can't be
    // removed. The explicit casts matter: with several base classes each base sits at its own
    // address, and a void pointer to the wrong one would be misread by Qt.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        if (type == QAccessible::ActionInterface && m_index >= indentCount)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // The right indent counts from the right edge, as the paragraph keeps it.
    QVariant currentValue() const override { return isValid() ? QVariant(position()) : QVariant(); }
    QVariant minimumValue() const override { return 0.0; }
    QVariant maximumValue() const override { return m_ruler ? m_ruler->textWidth() : 0.0; }
    QVariant minimumStepSize() const override { return 1.0; }

    void setCurrentValue(const QVariant &value) override
    {
        bool number = false;
        // A value that is no number leaves the flag false. Infinity and NaN do convert, so they
        // are refused separately before they can reach the ruler.
        const double points = value.toDouble(&number);
        if (!isValid() || !number || !std::isfinite(points))
            return;
        if (m_index < indentCount) {
            // The cast relies on the values of EditorRuler::Indent following the marker order 0,
            // 1, 2.
            m_ruler->setIndent(EditorRuler::Indent(m_index), points);
            return;
        }
        // The ruler takes its stops as a whole list, so a copy is changed in one place and handed
        // back.
        QList<QTextOption::Tab> stops = m_ruler->tabStops();
        stops[m_index - indentCount].position = points;
        m_ruler->setTabStops(stops);
    }

    // A tab stop's kinds, as its context menu offers them, then removing it.
    QStringList actionNames() const override
    {
        QStringList names;
        for (const QTextOption::TabType type : EditorRuler::tabStopTypes())
            names.append(EditorRuler::tabStopTitle(type));
        return names << EditorRuler::removeTabStopTitle();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    void doAction(const QString &name) override
    {
        if (!isValid())
            return;
        // Actions are matched by their translated titles. Removal returns at once, since
        // afterwards the same index may belong to the next stop.
        if (name == EditorRuler::removeTabStopTitle()) {
            m_ruler->removeTabStop(m_index - indentCount);
            return;
        }
        // A name that matches no kind falls through the loop and changes nothing.
        for (const QTextOption::TabType type : EditorRuler::tabStopTypes()) {
            if (name == EditorRuler::tabStopTitle(type))
                m_ruler->setTabStopType(m_index - indentCount, type);
        }
    }

private:
    // Call only when isValid() holds: the ruler is dereferenced and at() requires an index within
    // the list.
    double position() const
    {
        return m_index < indentCount ? m_ruler->indent(EditorRuler::Indent(m_index))
                                     : m_ruler->tabStops().at(m_index - indentCount).position;
    }

    // Clears itself when the ruler is destroyed, as a marker may still be asked for its state
    // after that.
    QPointer<EditorRuler> m_ruler;
    int m_index;
};

// Extends the standard widget interface with virtual children. Their number follows the ruler's
// stops at every call, while the interfaces made for them are kept for reuse, even past the
// current count, until this object goes.
class RulerAccessible final : public QAccessibleWidget {
public:
    explicit RulerAccessible(EditorRuler *ruler) : QAccessibleWidget(ruler, QAccessible::Grouping) {}

    // Qt's registry owns the markers, but no QObject's destruction would release them, so they are
    // deleted here by id.
    ~RulerAccessible() override
    {
        for (QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return indentCount + int(ruler()->tabStops().size()); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Returning the same interface for the same index keeps its id stable for clients. If the
        // registry no longer knows the id, the lookup gives null and a new marker replaces the
        // entry below.
        if (const auto kept = m_children.constFind(index); kept != m_children.constEnd()) {
            if (QAccessibleInterface *existing = QAccessible::accessibleInterface(*kept))
                return existing;
        }
        auto *marker = new MarkerAccessible(ruler(), index);
        m_children.insert(index, QAccessible::registerAccessibleInterface(marker));
        return marker;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // A reverse search from id to index, with -1 for an interface not made here. A kept marker
        // whose stop is gone is also reported as -1: with one stop left the count is 4, so index 4
        // no longer counts as a child.
        const int index = m_children.key(QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child)), -1);
        return index < childCount() ? index : -1;
    }

    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << addTabStopAction(); }

    // A new stop half an inch after the last one, or at half an inch.
    void doAction(const QString &name) override
    {
        if (name != addTabStopAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        QList<QTextOption::Tab> stops = ruler()->tabStops();
        // The largest position is sought, so the list need not be in order. Stops at 90 and 36
        // give 126 for the new one; no stops give 36.
        double last = 0;
        for (const QTextOption::Tab &stop : stops)
            last = std::max(last, stop.position);
        const double next = last + 36;
        // A stop that would land past the text width is not added: with a width of 468 and a last
        // stop at 450, 486 is too far and the list stays as it is.
        if (next > ruler()->textWidth())
            return;
        stops.append(QTextOption::Tab(next, QTextOption::LeftTab));
        ruler()->setTabStops(stops);
    }

private:
    EditorRuler *ruler() const { return static_cast<EditorRuler *>(widget()); }

    // Marker index to registry id; mutable because child() is const yet fills it on demand.
    mutable QHash<int, QAccessible::Id> m_children;
};

// Returning null tells Qt that this factory doesn't serve the class, and it goes on looking
// elsewhere.
QAccessibleInterface *rulerFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("EditorRuler") && object && object->isWidgetType())
        return new RulerAccessible(static_cast<EditorRuler *>(object));
    return nullptr;
}

} // namespace

// Call it before anything asks for a ruler's interface, since Qt caches the one it first makes for
// an object. The static below makes further calls harmless: the factory is registered once.
void EditorRulerAccessibility::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(rulerFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
