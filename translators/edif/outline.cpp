#include "translators/edif/outline.h"

#include "translators/common/switchViews.h"

#include <functional>
#include <list>
#include <unordered_set>

namespace io::edif {
namespace {

using CellSet = std::unordered_set<const cdb::cell*>;

bool isSymbol(const cdb::cellView& view)
{
    return view.viewKind() == cdb::ViewKind::Symbol;
}

/// A cell's only view stands for it whatever it is called, if it is a symbol.
bool isLoneSymbol(const cdb::cellView& view)
{
    return isSymbol(view) && view.insts().empty() && view.getCell()->cellViews().size() == 1;
}

/// A view that instances use, that is not a symbol, that draws or places something, and that the walk would
/// not enter as its cell's schematic, stands for its cell: title blocks, power symbols and page frames are
/// often such views, holding figures, texts and instances of other cells, under any name, "symbol" too.
bool isDrawing(const cdb::cellView& view, const SwitchViews& views)
{
    if (isSymbol(view) || (view.getNumShapes() == 0 && view.insts().empty()))
        return false;
    for (const std::string& name : views.switchViews) {
        if (const cdb::cellView* entered = view.getCell()->dbFindCellViewByView(name))
            return views.isStop(*entered) || isSymbol(*entered);
    }
    return true;
}

CellOutline outlineCell(const cdb::cellView& chosen, bool isLeaf, bool isDrawn)
{
    if (isDrawn)
        return {chosen.getCell(), &chosen, false, &chosen, true};
    // A schematic that only draws, such as a sheet of notes, is written as well.
    const bool hasContents = !chosen.insts().empty() || (!isSymbol(chosen) && chosen.getNumShapes() > 0);
    const cdb::cellView* contents = isLeaf || !hasContents ? nullptr : &chosen;
    const auto isProperSymbol = [&](const cdb::cellView* view) {
        return isSymbol(*view) && view != contents;
    };
    if (isProperSymbol(&chosen))
        return {chosen.getCell(), &chosen, true, contents};
    for (const cdb::cellView* view : chosen.getCell()->cellViews()) {
        if (isProperSymbol(view))
            return {chosen.getCell(), view, true, contents};
    }
    // Some editors keep a primitive's picture in its schematic.
    const bool isPicture = chosen.insts().empty() && !chosen.shapes(cdb::Layer::Devices).empty();
    return {chosen.getCell(), &chosen, isPicture, isPicture ? nullptr : contents};
}

/// The cells of the hierarchy, each after those that it uses.
std::list<CellOutline> buildCellList(cdb::cellView& top, const NameList& externalLibs)
{
    const SwitchViews views;
    CellsBelow below = cellsBelow(top, [&](cdb::inst& instance, cdb::cellView& master) -> ViewChoice {
        if (isPinMaster(master) || externalLibs.contains(master.libName()))
            return {};
        if (isLoneSymbol(master))
            return {&master, true};
        if (isDrawing(master, views))
            return {&master, false};
        cdb::cellView* view = views.switchView(instance);
        return {view, view && views.isStop(*view)};
    });
    if (below.cycle) {
        db::error("Recursive placement of inst %s in cell %s!\n", below.cycle->name(),
                  below.cycle->owner()->cellName());
    }
    below.childrenFirst.push_back(&top);

    std::list<CellOutline> cells;
    CellSet listed;
    for (const cdb::cellView* view : below.childrenFirst) {
        // The top is written as the schematic that it was asked for.
        const bool isTop = view == &top;
        cells.push_back(outlineCell(*view, !isTop && views.isStop(*view), !isTop && isDrawing(*view, views)));
        listed.insert(view->getCell());
    }
    // The masters that the walk has passed over, such as the pictures of pins, are referred to all the same.
    // Each is listed before its first user, and a drawing among them after the masters that it places.
    const std::function<void(std::list<CellOutline>::iterator)> listMastersOf = [&](auto user) {
        for (const cdb::inst* instance : user->instances()) {
            const cdb::cellView* master = instance->getMaster();
            if (master && listed.insert(master->getCell()).second)
                listMastersOf(cells.insert(user, outlineCell(*master, true, isDrawing(*master, views))));
        }
    };
    for (auto user = cells.begin(); user != cells.end(); ++user)
        listMastersOf(user);
    cells.remove_if(
        [&](const CellOutline& cell) { return externalLibs.contains(cell.cell->lib()->libName()); });
    return cells;
}

/// What a cell must wait for: a master of another library that is still to be written, or, for an instance
/// whose master is not bound, a library that has no form yet, as the reader of the file must have opened
/// it. Null when the cell is ready.
const cdb::library* awaitedBy(const CellOutline& cell, const CellSet& unwritten,
                              const std::unordered_set<const cdb::library*>& unopened)
{
    for (const cdb::inst* instance : cell.instances()) {
        const cdb::cellView* master = instance->getMaster();
        const cdb::library* lib = master ? master->lib() : db::getLibByName(instance->libName());
        if (lib == cell.cell->lib())
            continue;
        if (master ? unwritten.contains(master->getCell()) : unopened.contains(lib))
            return lib;
    }
    return nullptr;
}

} // namespace

std::vector<LibraryOutline> outlineLibraries(cdb::cellView& top, const NameList& externalLibs)
{
    std::list<CellOutline> cells = buildCellList(top, externalLibs);
    std::list<const cdb::library*> libs;
    std::unordered_set<const cdb::library*> unopened;
    for (const cdb::library* lib : *db::m_libs) {
        if (!externalLibs.contains(lib->libName())) {
            libs.push_back(lib);
            unopened.insert(lib);
        }
    }

    std::vector<LibraryOutline> forms;
    while (!libs.empty()) {
        CellSet unwritten;
        for (const CellOutline& cell : cells)
            unwritten.insert(cell.cell);
        std::unordered_set<const cdb::library*> waiting;
        for (const CellOutline& cell : cells) {
            if (awaitedBy(cell, unwritten, unopened))
                waiting.insert(cell.cell->lib());
        }

        LibraryOutline& form = forms.emplace_back();
        const auto isInForm = [&](const CellOutline& cell) { return cell.cell->lib() == form.lib; };
        if (const auto ready =
                std::ranges::find_if(libs, [&](const auto* lib) { return !waiting.contains(lib); });
            ready != libs.end()) {
            form.lib = *ready;
            std::ranges::copy_if(cells, std::back_inserter(form.cells), isInForm);
            cells.remove_if(isInForm);
            libs.erase(ready);
        } else {
            // The first cell waits for nothing but a library to be opened, as every cell before it has been
            // written; where it does, that library gets a form of what it can define now.
            const cdb::library* awaited = awaitedBy(cells.front(), unwritten, unopened);
            form.lib = awaited ? awaited : cells.front().cell->lib();
            db::warn("Library %s is written in several parts, because libraries use each other\n",
                     form.lib->libName());
            // Its cells go in their order, up to the first that must wait.
            for (auto cell = cells.begin(); cell != cells.end();) {
                if (!isInForm(*cell)) {
                    ++cell;
                    continue;
                }
                if (awaitedBy(*cell, unwritten, unopened))
                    break;
                form.cells.push_back(*cell);
                cell = cells.erase(cell);
            }
        }
        unopened.erase(form.lib);
    }
    return forms;
}

} // namespace io::edif
