/*
 * Decides which views are written as structures, and in which order. Starting points from the
 * options are followed down the hierarchy, and the views met on the way are collected as selected
 * and pending. Cells of the main library are then added in the library's order, the remaining
 * views in the order of the walk, and the cells for vias last. All of them pass through add(),
 * which admits one view per structure name.
 */
#include "translators/gds/gdsSelection.h"

#include "libcdb/hierarchy.h"
#include "translators/common/warningLimit.h"

namespace io::gds {
namespace {

using ViewSet = std::unordered_set<const cdb::cellView*>;

std::string fullName(const cdb::cellView& view)
{
    return cppFormat("%s/%s/%s", view.libName(), view.cellName(), view.viewName());
}

// Serves one call of structures(): the sets and lists only build up, and each stage relies on what
// the earlier ones left in them.
class Selection {
public:
    Selection(cdb::library& lib, const WriteOptions& options, ViaCells& viaCells)
        : m_lib(lib), m_options(options), m_viaCells(viaCells)
    {
        // Both callbacks capture `this`, so the object must stay where it was constructed.
        m_walk.onEnter = [this](cdb::cellView& view) {
            m_selected.insert(&view);
            m_pending.push_back(&view);
        };
        m_walk.descend = [this](cdb::inst& instance) { return childOf(instance); };
    }

    std::vector<cdb::cellView*> structures()
    {
        if (m_options.allCells) {
            for (const cdb::cell* cell : m_lib.cells())
                selectListedView(*cell);
        }
        for (const std::string& name : m_options.cells)
            selectNamed(name);

        // The walks above must be complete by now, since addLibraryCell() only adds views that
        // they selected. addPending() then takes the rest, such as views from other libraries.
        for (const cdb::cell* cell : m_lib.cells())
            addLibraryCell(*cell);
        addPending();
        // The list grows during the loop, which is why it goes by index. Via cells that are
        // appended are looked through in their turn.
        for (size_t i = 0; m_options.viasAsCells && i < m_structures.size(); ++i)
            addViaCellsOf(*m_structures[i]);
        return m_structures;
    }

private:
    cdb::cellView* childOf(const cdb::inst& instance)
    {
        // Without child cells the walk ends at the views it was started from.
        if (!m_options.outputChildCells)
            return nullptr;
        cdb::cellView* master = instance.getMaster();
        if (!master) {
            db::error("Can't open master cell (library %s, cell %s, view %s) for inst %s\n",
                      instance.libName(), instance.cellName(), instance.viewName(), instance.name());
        }
        return master;
    }

    /// The cell's view that comes first in the view list, or null.
    cdb::cellView* firstListedView(const cdb::cell* cell) const
    {
        // The order of the view list decides, not the order of the cell's views. `cell` may be
        // null, so callers can pass on the result of a failed search.
        for (const std::string& name : m_options.views) {
            if (cdb::cellView* view = cell ? cell->dbFindCellViewByView(name) : nullptr)
                return view;
        }
        return nullptr;
    }

    void selectListedView(const cdb::cell& cell)
    {
        if (cdb::cellView* view = firstListedView(&cell))
            m_walk.from(*view);
    }

    /// A name selects its cell in every open library, where that gives another structure.
    void selectNamed(const std::string& name)
    {
        cdb::cellView* first = firstListedView(m_lib.dbFindCellByName(name));
        if (first)
            m_walk.from(*first);
        for (const cdb::library* lib : *db::m_libs) {
            // The main library was tried first and is not searched twice.
            cdb::cellView* view = lib == &m_lib ? nullptr : firstListedView(lib->dbFindCellByName(name));
            if (!view)
                continue;
            // Names are compared as they will stand in the file, so a cell map that renames one of
            // two equally named cells lets both through.
            if (first && nameOf(*view) == nameOf(*first)) {
                db::warnNoPrompt("Skip writing cell %s as %s has its structure name\n",
                                 fullName(*view).c_str(), fullName(*first).c_str());
                continue;
            }
            m_walk.from(*view);
            // If the main library has no such cell, the first hit elsewhere becomes the one that
            // later hits are compared with.
            first = first ? first : view;
        }
        if (!first)
            db::error("Can't find cell %s with a view in viewlist '%s'\n", name.c_str(),
                      m_options.views.joined().c_str());
    }

    void addLibraryCell(const cdb::cell& cell)
    {
        cdb::cellView* view = firstListedView(&cell);
        if (!view) {
            m_skippedCells([&] {
                db::warnNoPrompt("Skip writing cell %s as no valid view found in viewlist '", cell.name());
                db::msgNoPrompt("%s'\n", m_options.views.joined().c_str());
            });
        } else if (m_selected.contains(view)) {
            add(*view);
            // The view list's choice stands in for the cell's other views, a layout for its abstract.
            for (const cdb::cellView* other : cell.cellViews()) {
                // Other views with the same structure name count as done. Otherwise, if the walk
                // had met them too, addPending() would report them as a name clash.
                if (nameOf(*other) == nameOf(*view))
                    m_done.insert(other);
            }
        }
    }

    void addPending()
    {
        // The list is emptied as it is taken, so the next call sees only views from later walks.
        for (cdb::cellView* view : std::exchange(m_pending, {}))
            add(*view);
    }

    void addViaCellsOf(const cdb::cellView& view)
    {
        if (!m_options.layers.passes(*view.lib()->tech(), cdb::Layer::ViaInstances))
            return;
        // `used()` may list cells from earlier views already. If it held 3 before the loop and
        // holds 5 after it, only the last two are walked.
        const size_t known = m_viaCells.used().size();
        for (const cdb::viaInst* via : view.viaInsts()) {
            if (m_options.passesNetFilter(*via))
                m_viaCells.cellOf(*via->getVia(), *view.lib());
        }
        for (cdb::cellView* viaCell : m_viaCells.used().subspan(known))
            m_walk.from(*viaCell);
        addPending();
    }

    void add(cdb::cellView& view)
    {
        // The view is marked before the name is checked, so one that is refused is reported once,
        // however often it comes up.
        if (!m_done.insert(&view).second)
            return;
        const auto [holder, isNew] = m_byName.emplace(nameOf(view), &view);
        if (!isNew) {
            return db::error(
                "Structure name %s is taken by cell %s, cell %s skipped! Rename it in the cell map.\n",
                holder->first.c_str(), fullName(*holder->second).c_str(), fullName(view).c_str());
        }
        // The mismatch is reported, but the view still becomes a structure, with its coordinates
        // as they are.
        if (view.dbuPerUU() != m_lib.dbuPerUU()) {
            db::error("Cell %s has %d database units per user unit, not %d, and is not rescaled!\n",
                      fullName(view).c_str(), view.dbuPerUU(), m_lib.dbuPerUU());
        }
        m_structures.push_back(&view);
    }

    std::string_view nameOf(const cdb::cellView& view) const { return m_options.cellMap.nameInFile(view); }

    // Gives the order of the first structures, and its units are the measure for all views.
    cdb::library& m_lib;
    const WriteOptions& m_options;
    ViaCells& m_viaCells;
    cdb::hierarchyWalk m_walk;
    // Filled by the walk alone; addLibraryCell() asks it whether a cell was reached.
    ViewSet m_selected;
    /// The selected views in the order of the walk, until they are added.
    std::vector<cdb::cellView*> m_pending;
    /// The views that have a structure, or that another one stands in for.
    ViewSet m_done;
    // Maps each structure name in the file to the view that claimed it first.
    cppStringMap<const cdb::cellView*> m_byName;
    std::vector<cdb::cellView*> m_structures;
    WarningLimit m_skippedCells{WarningLimit::NoticeFollowsLast};
};

} // namespace

// Besides the list it returns, this can add to `viaCells`, which gathers the cells for the vias of
// the selected views.
std::vector<cdb::cellView*> selectStructures(cdb::library& lib, const WriteOptions& options,
                                             ViaCells& viaCells)
{
    return Selection(lib, options, viaCells).structures();
}

} // namespace io::gds
