#include "DialogPartNames.h"

#include "PlainText.h"

#include <QAccessible>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QWidget>

#include <optional>

namespace {

// The colour dialog's parts that no label stands beside.
QString plainName(const QWidget *part)
{
    static const QHash<QByteArray, QString> names{
        {QByteArrayLiteral("QColorPicker"), QStringLiteral("Color picker")},
        {QByteArrayLiteral("QColorLuminancePicker"), QStringLiteral("Brightness")},
        {QByteArrayLiteral("QColorShowLabel"), QStringLiteral("Selected color")},
    };
    return names.value(QByteArray(part->metaObject()->className()));
}

bool holds(QLayoutItem *item, const QWidget *part)
{
    if (item->widget() == part)
        return true;
    if (QLayout *inner = item->layout()) {
        for (int i = 0; i < inner->count(); ++i) {
            if (holds(inner->itemAt(i), part))
                return true;
        }
    }
    return false;
}

struct GridCell {
    QGridLayout *grid = nullptr;
    int row = 0;
    int column = 0;
};

// The innermost grid cell under `layout` that holds `part`, itself or in a
// layout of its own (the file dialog's folder box sits in a row of buttons).
std::optional<GridCell> gridCell(QLayout *layout, const QWidget *part)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (!holds(item, part))
            continue;
        if (item->layout()) {
            if (std::optional<GridCell> inner = gridCell(item->layout(), part))
                return inner;
        }
        if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            GridCell cell{grid};
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(i, &cell.row, &cell.column, &rowSpan, &columnSpan);
            return cell;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

QLabel *labelAt(QGridLayout *grid, int row, int column)
{
    QLayoutItem *item = grid->itemAtPosition(row, column);
    return item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
}

// The label to the left of `part` in its grid row, else the one above it in
// its column (the font dialog's fields and lists stand under one heading).
QString labelText(const QWidget *part)
{
    QWidget *parent = part->parentWidget();
    if (!parent || !parent->layout())
        return {};
    const std::optional<GridCell> cell = gridCell(parent->layout(), part);
    if (!cell)
        return {};
    for (int column = cell->column - 1; column >= 0; --column) {
        if (QLabel *label = labelAt(cell->grid, cell->row, column))
            return PlainText::withoutMnemonic(label->text()).trimmed();
    }
    for (int row = cell->row - 1; row >= 0; --row) {
        if (QLabel *label = labelAt(cell->grid, row, cell->column))
            return PlainText::withoutMnemonic(label->text()).trimmed();
    }
    return {};
}

QString announcedName(QWidget *widget)
{
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
    return node ? node->text(QAccessible::Name).trimmed() : QString();
}

// A frame that only wraps a view is announced as that view.
QString heldViewName(const QWidget *frame)
{
    for (QWidget *inner : frame->findChildren<QWidget *>()) {
        if (inner->focusPolicy() == Qt::NoFocus)
            continue;
        if (const QString name = announcedName(inner); !name.isEmpty())
            return name;
    }
    return {};
}

} // namespace

namespace DialogPartNames {

void nameUnnamedParts(QWidget *dialog)
{
    for (QWidget *part : dialog->findChildren<QWidget *>()) {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(part);
        if (!node || !node->text(QAccessible::Name).trimmed().isEmpty())
            continue;
        QString name = plainName(part);
        if (name.isEmpty() && node->state().focusable)
            name = labelText(part);
        if (name.isEmpty() && node->role() == QAccessible::Border)
            name = heldViewName(part);
        if (!name.isEmpty())
            part->setAccessibleName(name);
    }
}

} // namespace DialogPartNames
