#pragma once

#include "translators/common/progress.h"
#include "translators/common/streamInput.h"
#include "translators/common/warningLimit.h"
#include "translators/oasis/io_OasisIn.h"

struct io_OasisIn::State {
    State(io::CellResolver cells, uint64_t fileSize) : cells(std::move(cells)), progress(fileSize) {}

    io::CellResolver cells;
    io::StatusProgress progress;
    uint64_t bytesRead = 0;

    /// Null before the first cell, and while a cell's elements are dropped.
    cdb::cellView* view = nullptr;
    bool isSkipping = false;
    /// What a property refers to; null when that was dropped.
    cdb::dbObj* lastObject = nullptr;

    /// The layer and datatype of the last shape, and their layer in the technology of `view`.
    std::optional<std::pair<uint32_t, uint32_t>> pair;
    int layer = -1;
    io::WarningLimit layerWarnings{io::WarningLimit::NoticeFollowsLast};
    io::WarningLimit layerErrors{io::WarningLimit::NoticeFollowsLast};

    /// Reused from element to element.
    std::string name;
    /// The last single placement, of the cell that the file calls `name`, while copies can be made like it.
    struct Placement {
        std::string name;
        bool flip = false;
        double angle = 0;
        cdb::inst* instance = nullptr;
    } placement;
    std::vector<cdb::Point> points;
};
