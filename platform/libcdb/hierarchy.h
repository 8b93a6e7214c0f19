#pragma once

#include "libcdb/cellView.h"

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace cdb {

/// A depth-first walk that meets each cell view once, ends on cycles, and keeps its own stack, so that any
/// depth is safe. Set the callbacks that are of interest, then call `from` for each top.
struct hierarchyWalk {
    /// The view to go down into from an instance, or null for none; while it is empty, the instance's master.
    /// It is asked once for every instance.
    std::function<cellView*(inst&)> descend;

    /// Called before and after the views below a view.
    std::function<void(cellView&)> onEnter = [](cellView&) {};
    std::function<void(cellView&)> onLeave = [](cellView&) {};

    /// Called for an instance that leads to a view which contains it. The walk does not follow it.
    std::function<void(inst&)> onCycle = [](inst&) {};

    /// Walks `top` and what is below it, but for the views that earlier calls have met. False when it came
    /// upon a cycle.
    bool from(cellView& top);

private:
    /// Whether the walk has left `view`, by a look in `m_recentlyLeft`.
    bool isKnownLeft(const cellView* view) const { return m_recentlyLeft[slotOf(view)] == view; }
    static size_t slotOf(const cellView* view)
    {
        return (reinterpret_cast<uintptr_t>(view) * 0x9e3779b97f4a7c15U) >> (64 - recentBits);
    }

    static constexpr int recentBits = 8;

    /// The views met so far, and whether the walk has left them.
    std::unordered_map<const cellView*, bool> m_finished;
    /// Some of the views that the walk has left, each in the slot of its address. Most instances lead to one
    /// of a few masters, which this finds without a search.
    std::array<const cellView*, size_t(1) << recentBits> m_recentlyLeft{};
};

} // namespace cdb
