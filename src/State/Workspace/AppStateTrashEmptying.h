#pragma once

#include "AppState.h"
#include "TrashHandOver.h"

#include "Utilities/Process/SliceTurn.h"

#include <QElapsedTimer>

// One emptying of the Trash under way: its notes are read here a slice per
// turn and handed to the thread that copies them to the user's Trash; those
// whose copies are there are erased a batch at a time.
struct AppState::TrashEmptying {
    TrashEmptying(QString directory, QFont plainFont, QColor plainColor, std::function<void()> slice)
        : handOver(std::move(directory), std::move(plainFont), plainColor)
        , turn(std::move(slice))
    {
    }

    // What the thread finished since last asked.
    void takeHandOverResults()
    {
        TrashHandOver::Results results = handOver.takeResults();
        handedOver += results.handedOver;
        if (results.failure)
            failure = results.failure;
    }

    // The Trash's notes when it began, in their order in notes().
    QList<QUuid> queue;
    qsizetype next = 0;
    // The time each note handed over had when its copy was made: a note
    // changed since then keeps its place in the Trash.
    QHash<UuidKey, QDateTime> copiedAt;
    // Copies in the user's Trash whose notes are not erased yet.
    QList<QUuid> handedOver;
    std::optional<QString> failure;
    // Notes were erased: the layout is written as the emptying ends.
    bool erasedAny = false;
    // Since the last batch was erased.
    QElapsedTimer sinceErase;
    TrashHandOver handOver;
    SliceTurn turn;
};
