#pragma once

#include "IconSlotLibrary.h"

#include <QList>
#include <QWidget>

class SlotPreview;

// One icon library shown as 4 rows of 6 slots, one Tab stop walked with the
// arrows (GridFocus). It names and explains each slot for its library, says
// which slot it is and what it holds, and reports clicks and menu requests by
// slot index; what they do is the window's business.
class IconSlotGrid final : public QWidget {
    Q_OBJECT
public:
    enum class Library { favorites, custom };

    explicit IconSlotGrid(Library library, QWidget *parent = nullptr);

    void setSlots(const IconSlotLibrary::Slots &slotList);
    SlotPreview *slotPreview(int index) const { return m_previews.value(index); }

signals:
    void slotClicked(int index);
    void slotMenuRequested(int index, const QPoint &globalPosition);

private:
    Library m_library;
    QList<SlotPreview *> m_previews;
};
