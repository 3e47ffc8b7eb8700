/*
 * Builds one SlotPreview for each library slot and passes its clicks and menu requests on, tagged
 * with the slot's index. The previews are made once, in the constructor; setSlots afterwards
 * changes only what they show, so the index each connection captured stays right. The grid reads
 * no preferences itself: its owner hands it the decoded slots.
 */
#include "IconSlotGrid.h"

#include "SlotPreview.h"

#include "Platform/Widgets/GridFocus.h"

#include <QGridLayout>

namespace {

constexpr int columnCount = 6;

// What a filled slot shows, in words: the character itself, the symbol's
// name, the picture's file.
QString describe(const BinderIconValue &value)
{
    switch (value.kind) {
    case BinderIconValue::Kind::emoji:
    case BinderIconValue::Kind::text:
        return value.payload;
    case BinderIconValue::Kind::sfSymbol:
        return IconSlotGrid::tr("Symbol %1").arg(value.payload);
    case BinderIconValue::Kind::image:
        return IconSlotGrid::tr("Picture %1").arg(value.payload);
    }
    return value.payload;
}

} // namespace

IconSlotGrid::IconSlotGrid(Library library, QWidget *parent) : QWidget(parent), m_library(library)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    for (int index = 0; index < IconSlotLibrary::slotCount; ++index) {
        auto *preview = new SlotPreview(this);
        connect(preview, &SlotPreview::clicked, this, [this, index] { emit slotClicked(index); });
        connect(preview, &SlotPreview::customContextMenuRequested, this, [this, index, preview](const QPoint &position) {
            emit slotMenuRequested(index, preview->mapToGlobal(position));
        });
        // Fills row by row: index 8 lands in row 1, column 2 (8 / 6 and 8 % 6).
        grid->addWidget(preview, index / columnCount, index % columnCount);
        m_previews.append(preview);
    }
    for (int column = 0; column < columnCount; ++column)
        grid->setColumnStretch(column, 1);
    GridFocus::install({m_previews.cbegin(), m_previews.cend()}, columnCount);
    // An empty list gives each preview its empty-slot name and tooltip before the owner supplies a
    // library.
    setSlots({});
}

void IconSlotGrid::setSlots(const IconSlotLibrary::Slots &slotList)
{
    const bool favorites = m_library == Library::favorites;
    for (int index = 0; index < m_previews.size(); ++index) {
        SlotPreview *preview = m_previews.at(index);
        // value() yields an absent icon past the end of the list, so a short list shows empty
        // slots instead of failing.
        const std::optional<BinderIconValue> value = slotList.value(index);
        preview->setValue(value);
        // Read out after the name: which slot of the 24, and what it holds.
        const QString place = tr("Slot %1 of %2").arg(index + 1).arg(m_previews.size());
        if (value) {
            preview->setAccessibleName(favorites ? tr("Favorite icon") : tr("Custom icon"));
            // Both texts go in with one arg() call, so a "%2" inside a payload is not taken for a
            // placeholder.
            preview->setAccessibleDescription(u"%1, %2"_qs.arg(describe(*value), place));
            preview->setToolTip(tr("Click to apply. Right-click to replace or delete."));
        } else {
            preview->setAccessibleName(favorites ? tr("Add favorite icon") : tr("Import custom icon"));
            preview->setAccessibleDescription(place);
            preview->setToolTip(favorites ? tr("Add an icon to this library slot")
                                          : tr("Import an image to this library slot"));
        }
    }
}
