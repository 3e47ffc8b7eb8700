#pragma once

#include "BrainMapEdge.h"

#include <QString>

// An edge by the positions of its ends in the store's node list, valid for the
// node list it was derived from (nodes keep their order until a rebuild).
struct BrainMapRenderEdge {
    QString id;
    int sourceIndex = 0;
    int targetIndex = 0;
    BrainMapEdge::EdgeType edgeType = BrainMapEdge::EdgeType::sameNote;
};
