/*
 * Keeps a library's cells, cell views, vias and rules under their names, and the references
 * through which instances find their masters. refTo() hands out one shared reference for a set of
 * names, whether or not such a cell view exists; masterRef::search() looks for the view later and
 * remembers its handle. Libraries are listed in db::m_libs, and renaming a library or a cell walks
 * that list to correct the references held in all of them.
 */
#include "libcdb/library.h"

#include "libcdb/hierarchy.h"
#include "libcdb/lpp.h"

namespace cdb {
namespace {

ViewKind defaultKind(std::string_view viewName)
{
    if (viewName == "schematic" || viewName == "netlist" || viewName == "verilog")
        return ViewKind::Schematic;
    if (viewName == "symbol")
        return ViewKind::Symbol;
    if (viewName == "abstract")
        return ViewKind::Abstract;
    // Any name not listed, including one in other letter case, counts as a layout.
    return viewName == "autoLayout" ? ViewKind::AutoLayout : ViewKind::Layout;
}

} // namespace

view::view(std::string_view name) : kind(defaultKind(name)), m_name(name) {}

std::vector<cellView*> cell::cellViews() const
{
    // The list is the caller's, but the cell views still belong to the cell.
    std::vector<cellView*> list;
    list.reserve(m_views.size());
    for (const auto& held : m_views)
        list.push_back(held.get());
    return list;
}

cellView* cell::dbFindCellViewByView(std::string_view viewName) const
{
    for (const auto& held : m_views) {
        if (viewName == held->viewName())
            return held.get();
    }
    return nullptr;
}

cellView* masterRef::search()
{
    // The holder is tried first, so a reference within one library needs no lookup among the open
    // ones.
    const library* lib = libName == holder->libName() ? holder : db::getLibByName(libName);
    cellView* master = lib ? lib->dbFindCellViewByName(cellName, viewName) : nullptr;
    // A failed search stores nothing, so the next resolve() searches again and finds a master that
    // was created in the meantime.
    if (master)
        handle = library::handleOf(*master);
    return master;
}

library::library(std::string_view name)
    : createDate(db_DateTime()), modDate(createDate), m_name(name), m_tech(*this)
{
    db::m_libs->append(this);
}

library::~library()
{
    // Leaves the list before its cells are deleted, so that a walk over the libraries no longer
    // meets it.
    db::m_libs->remove(this);
    for (const cell* held : cells())
        delete held;
}

void library::libName(std::string_view name)
{
    const std::string former = std::exchange(m_name, std::string(name));
    for (library* lib : *db::m_libs) {
        // Two references may now have the same names; the search finds the first.
        lib->m_lastRef = nullptr;
        // m_refsByCell goes by cell name alone, so it needs no change here.
        for (masterRef& reference : lib->m_refs) {
            if (reference.libName == former)
                reference.libName = m_name;
        }
    }
}

cellView* library::dbFindCellViewByName(std::string_view cellName, std::string_view viewName) const
{
    const cell* owner = m_cells.find(cellName);
    return owner ? owner->dbFindCellViewByView(viewName) : nullptr;
}

cellView* library::dbOpenCellView(std::string_view cellName, std::string_view viewName, char mode)
{
    cellView* found = dbFindCellViewByName(cellName, viewName);
    // Mode 'w' empties an existing view but keeps the object, so pointers to it stay good. Mode
    // 'r' never creates; any other mode returns what exists or makes it.
    if (found && mode == 'w')
        found->clear();
    if (found || mode == 'r' || cellName.empty() || viewName.empty())
        return found;

    cell* owner = m_cells.find(cellName);
    if (!owner) {
        owner = new cell(*this, cellName);
        m_cells.add(owner);
    }
    view* kind = m_viewsByName.find(viewName);
    if (!kind) {
        // The name table keeps the element's address, so m_views must be a container that does not
        // move its elements as it grows.
        kind = &m_views.emplace_back(viewName);
        m_viewsByName.add(kind);
    }
    owner->m_views.push_back(std::unique_ptr<cellView>(new cellView(*owner, *kind)));
    cellView* made = owner->m_views.back().get();
    made->userUnits = userUnits;
    return made;
}

bool library::dbDeleteCellView(std::string_view cellName, std::string_view viewName)
{
    const cellView* found = dbFindCellViewByName(cellName, viewName);
    if (!found)
        return false;
    cell* owner = found->getCell();
    std::erase_if(owner->m_views, [found](const auto& held) { return held.get() == found; });
    // A cell lasts only as long as it has views. It leaves the table before it is deleted, so the
    // table never holds a dangling pointer.
    if (owner->m_views.empty()) {
        m_cells.remove(owner);
        delete owner;
    }
    return true;
}

bool library::dbRenameCell(std::string_view from, std::string_view to)
{
    // Renaming to the same name succeeds without doing anything; a name that another cell has is
    // refused.
    if (from == to || m_cells.find(to))
        return from == to;
    if (cell* owner = m_cells.find(from)) {
        // The table finds cells by name, so the cell is taken out under the old name and put back
        // under the new one.
        m_cells.remove(owner);
        owner->m_name = to;
        m_cells.add(owner);
    }
    for (library* lib : *db::m_libs) {
        const auto found = lib->m_refsByCell.find(from);
        if (found == lib->m_refsByCell.end())
            continue;
        lib->m_lastRef = nullptr;
        std::vector<masterRef*>& renamed = lib->m_refsByCell[std::string(to)];
        // `found` is still valid: the map may rehash, but its nodes stay.
        std::erase_if(found->second, [&](masterRef* reference) {
            // Cells of other libraries may share the old name. Their references stay in the old
            // list, which is therefore erased only when it ends up empty.
            if (reference->libName != m_name)
                return false;
            reference->cellName = to;
            renamed.push_back(reference);
            return true;
        });
        if (found->second.empty())
            lib->m_refsByCell.erase(found);
        // operator[] may have made this list for nothing, when no reference was to this library's
        // cell.
        if (renamed.empty())
            lib->m_refsByCell.erase(std::string(to));
    }
    return true;
}

std::vector<cellView*> library::cellViews() const
{
    std::vector<cellView*> list;
    for (const cell* owner : cells()) {
        for (const auto& held : owner->m_views)
            list.push_back(held.get());
    }
    return list;
}

void library::dbBindInstMasters()
{
    hierarchyWalk walk;
    walk.onLeave = [](cellView& finished) { finished.update(); };
    // The list is built before the walk starts, so updates do not disturb the loop.
    for (cellView* top : cellViews())
        walk.from(*top);
}

via* library::addVia(via definition, bool replace)
{
    via* held = getViaByName(definition.name());
    if (held && !replace)
        return held;
    // Assigned in place: the via keeps its address and, having the same name, its entry in the
    // table.
    if (held) {
        *held = std::move(definition);
        lpp::noteMasterChange();
    } else {
        held = &m_vias.emplace_back(std::move(definition));
        m_viasByName.add(held);
    }
    held->findConductingLayers(m_tech);
    return held;
}

nonDefRule* library::createNonDefRule(std::string_view name)
{
    nonDefRule* rule = getNonDefRule(name);
    if (!rule) {
        rule = &m_nonDefRules.emplace_back(name);
        m_nonDefRulesByName.add(rule);
    }
    // An existing rule is emptied, not replaced, so pointers to it stay valid while it is defined
    // anew.
    rule->layers.clear();
    return rule;
}

mppRule* library::createMPPRule(std::string_view name)
{
    mppRule* rule = getMPPRule(name);
    if (!rule) {
        rule = &m_mppRules.emplace_back(name);
        m_mppRulesByName.add(rule);
    }
    rule->layers.clear();
    return rule;
}

void library::addMPPLayer(std::string_view ruleName, const mppLayer& part)
{
    // createMPPRule() would empty an existing rule, so it is called only when there is none.
    // Repeated calls thus add parts in call order.
    mppRule* rule = getMPPRule(ruleName);
    (rule ? rule : createMPPRule(ruleName))->layers.push_back(part);
}

masterRef& library::refTo(std::string_view libName, std::string_view cellName, std::string_view viewName)
{
    // Placements come in runs of one master.
    if (m_lastRef && m_lastRef->cellName == cellName && m_lastRef->libName == libName &&
        m_lastRef->viewName == viewName)
        return *m_lastRef;
    // Looked up by the view first, so that a string is built only for a cell name not seen before.
    auto found = m_refsByCell.find(cellName);
    if (found == m_refsByCell.end())
        found = m_refsByCell.try_emplace(std::string(cellName)).first;
    for (masterRef* reference : found->second) {
        if (reference->libName == libName && reference->viewName == viewName)
            return *(m_lastRef = reference);
    }
    // Without a handle, the first resolve() has to search. Instances and m_refsByCell keep the
    // address of this element, so m_refs must never move its elements.
    m_refs.push_back({std::string(libName), std::string(cellName), std::string(viewName), this, nullptr});
    return *(m_lastRef = found->second.emplace_back(&m_refs.back()));
}

masterRef& library::refTo(cellView& master)
{
    masterRef& reference = refTo(master.libName(), master.cellName(), master.viewName());
    // The reference is shared, so this binds every instance in this library that uses the same
    // names, not just the one being changed.
    reference.handle = master.m_handle;
    return reference;
}

} // namespace cdb
