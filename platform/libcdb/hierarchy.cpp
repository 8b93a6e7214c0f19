#include "libcdb/hierarchy.h"

namespace cdb {

bool hierarchyWalk::from(cellView& top)
{
    struct Level {
        cellView* view;
        layerRange<inst>::iterator next;
    };
    std::vector<Level> stack;
    const auto enter = [&](cellView& view) {
        m_finished.emplace(&view, false);
        onEnter(view);
        stack.push_back({&view, view.insts().begin()});
    };

    bool isAcyclic = true;
    if (!m_finished.contains(&top))
        enter(top);
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == std::default_sentinel) {
            m_finished[level.view] = true;
            m_recentlyLeft[slotOf(level.view)] = level.view;
            onLeave(*level.view);
            stack.pop_back();
            continue;
        }
        inst& instance = **level.next;
        ++level.next;
        cellView* below = descend ? descend(instance) : instance.getMaster();
        if (!below || isKnownLeft(below))
            continue;
        if (const auto met = m_finished.find(below); met == m_finished.end()) {
            enter(*below);
        } else if (met->second) {
            m_recentlyLeft[slotOf(below)] = below;
        } else {
            isAcyclic = false;
            onCycle(instance);
        }
    }
    return isAcyclic;
}

} // namespace cdb
