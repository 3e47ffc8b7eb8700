#include "IconSlotGrid.h"

#include "SlotPreview.h"

#include <QGridLayout>

namespace {
constexpr int columnCount = 6;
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
        connect(preview, &SlotPreview::contextMenuRequested, this,
                [this, index](const QPoint &position) { emit slotMenuRequested(index, position); });
        grid->addWidget(preview, index / columnCount, index % columnCount);
        m_previews.append(preview);
    }
    for (int column = 0; column < columnCount; ++column)
        grid->setColumnStretch(column, 1);
    setSlots({});
}

void IconSlotGrid::setSlots(const IconSlotLibrary::Slots &slotList)
{
    const bool favorites = m_library == Library::favorites;
    for (int index = 0; index < m_previews.size(); ++index) {
        SlotPreview *preview = m_previews.at(index);
        const std::optional<BinderIconValue> value = slotList.value(index);
        preview->setValue(value);
        if (value) {
            preview->setAccessibleName(favorites ? tr("Favorite icon") : tr("Custom icon"));
            preview->setToolTip(tr("Click to apply. Right-click to replace or delete."));
        } else {
            preview->setAccessibleName(favorites ? tr("Add favorite icon") : tr("Import custom icon"));
            preview->setToolTip(favorites ? tr("Add an icon to this library slot")
                                          : tr("Import an image to this library slot"));
        }
    }
}
