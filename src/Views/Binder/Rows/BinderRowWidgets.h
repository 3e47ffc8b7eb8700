#pragma once

#include "BinderListRow.h"

#include <QWidget>

#include <functional>

class QPalette;

// A row built of widgets. Assistive technology reads it as one of the
// binder list's items, named by `rowTitle`, with the row's buttons inside;
// a row that toggles when clicked offers that as its Press action.
class BinderRowWidget : public QWidget {
    Q_OBJECT
public:
    explicit BinderRowWidget(const QString &rowTitle) : m_rowTitle(rowTitle) {}

    QString rowTitle() const { return m_rowTitle; }
    const std::function<void()> &pressAction() const { return m_press; }
    void setPressAction(std::function<void()> press) { m_press = std::move(press); }

private:
    QString m_rowTitle;
    std::function<void()> m_press;
};

// The binder rows that hold buttons, built as real widgets so every button
// can be focused, clicked and named for assistive technology. Each returns a
// parentless row widget that the list lays over the row's place, coloured for
// the list's palette; the list builds them again when its colours change.
namespace BinderRowWidgets {

// "Filtered by Tag" and its "Clear" button.
QWidget *filterBanner(std::function<void()> onClear);
// "Tags" and the button that shows or hides the tag rows.
QWidget *tagsHeader(bool tagsVisible, const QPalette &listPalette, std::function<void()> onToggle);
// The Trash group's disclosure: icon, "Trash" and the count; a click toggles it.
QWidget *trashHeader(const BinderListRow &row, const QPalette &listPalette, std::function<void()> onToggle);
// A trashed note with its "Put Back" button.
QWidget *trashedNote(const BinderListRow &row, const QPalette &listPalette, std::function<void()> onPutBack);
// "Empty Trash…".
QWidget *emptyTrashButton(const QPalette &listPalette, std::function<void()> onEmpty);

} // namespace BinderRowWidgets
