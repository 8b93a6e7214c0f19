/*
 * Chooses the view that represents an instance's cell and collects the cells below a top cell in
 * two orders. cellsBelow drives a hierarchy walk through callbacks: descend asks the caller for a
 * view, records it and says whether to go deeper, and onLeave adds a view once its contents are
 * done. The map of chosen views is shared across the walk, so the first choice for a cell holds
 * for its later instances.
 */
#include "translators/common/switchViews.h"

#include "libcdb/hierarchy.h"

namespace io {
namespace {

bool hasProperty(const cdb::cellView& view, std::string_view name, std::string_view value)
{
    const char* text = view.dbGetStringProp(name);
    return text && text == value;
}

} // namespace

bool isPinMaster(const cdb::cellView& master)
{
    return hasProperty(master, "type", "pin");
}

cdb::cellView* SwitchViews::switchView(const cdb::inst& instance,
                                       const std::function<bool(const cdb::cellView&)>& accept) const
{
    const cdb::cell& cell = *instance.getMaster()->getCell();
    bool isAnyKnown = false;
    for (const std::string& name : switchViews) {
        // Noted before the view is looked up or offered to `accept`, so a cell that merely lacks
        // the views, or has them refused, gives null without an error.
        isAnyKnown |= cell.lib()->dbFindViewByName(name) != nullptr;
        cdb::cellView* view = cell.dbFindCellViewByView(name);
        if (view && (!accept || accept(*view)))
            return view;
    }
    if (!isAnyKnown)
        db::error("No valid switch view found for instance %s, check switch view list.\n", instance.name());
    return nullptr;
}

CellsBelow cellsBelow(cdb::cellView& top, const std::function<ViewChoice(cdb::inst&, cdb::cellView&)>& choose)
{
    CellsBelow cells;
    // The top is entered beforehand, so an instance of its own cell is not listed as a new one.
    std::unordered_map<const cdb::cell*, ViewChoice> chosen{{top.getCell(), {&top}}};

    cdb::hierarchyWalk walk;
    walk.descend = [&](cdb::inst& instance) -> cdb::cellView* {
        cdb::cellView* master = instance.getMaster();
        if (!master)
            db::error("Inst master unbound for inst %s!\n", instance.name());
        if (!master || hasProperty(*master, "nlAction", "ignore"))
            return nullptr;
        const ViewChoice choice = choose(instance, *master);
        if (!choice.view)
            return nullptr;
        // The key is the cell, not the view: if one instance chooses "schematic" and a later one
        // "symbol" of the same cell, only the schematic is listed.
        const auto [first, isNew] = chosen.emplace(choice.view->getCell(), choice);
        if (isNew)
            cells.parentsFirst.push_back(choice.view);
        // A leaf is not descended into, so onLeave will not add it; it uses no listed cells and
        // can go in at once.
        if (isNew && choice.isLeaf)
            cells.childrenFirst.push_back(choice.view);
        // A cell first chosen as a leaf is not entered later either, since onLeave would then list
        // it a second time.
        return choice.isLeaf || first->second.isLeaf ? nullptr : first->second.view;
    };
    walk.onLeave = [&](cdb::cellView& view) {
        if (&view != &top)
            cells.childrenFirst.push_back(&view);
    };
    walk.onCycle = [&](cdb::inst& instance) { cells.cycle = &instance; };
    walk.from(top);
    return cells;
}

} // namespace io
