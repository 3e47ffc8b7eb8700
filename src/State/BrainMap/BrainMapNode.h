#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <QUuid>

// One (note, tag) pair of the brain map. Title and colour are those of the
// last rebuild; position and velocity are world units, and the layout pulls
// every node towards the origin.
struct BrainMapNode {
    // The note id's upper-case text, ":", then the tag as the note stores it.
    QString id;
    QUuid noteID;
    QString tagName;
    QString noteTitle;
    QColor color;
    QPointF position;
    // World units per layout tick.
    QPointF velocity;
    // The layout never moves a pinned node.
    bool isPinned = false;
    // The node carries the highlighted tag (exact case).
    bool isHighlighted = false;
};
