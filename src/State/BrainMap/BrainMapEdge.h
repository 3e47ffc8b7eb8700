#pragma once

#include <QString>

// A link between two brain map nodes, by node id: the tags of one note
// ("<a>--<b>"), or one tag on two notes ("<a>==<b>").
struct BrainMapEdge {
    enum class EdgeType { sameNote, sameTag };

    QString id;
    QString sourceID;
    QString targetID;
    EdgeType edgeType = EdgeType::sameNote;
};
