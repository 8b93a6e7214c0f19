/*
 * Maps the names of a stream file to cell views and turns its paths and name properties into
 * database objects. A name goes through cellNameOf first, which keeps clashing names apart; the
 * result then goes to open for a definition or to masterOf for a reference. Both consult the same
 * cell map, and libraries that receive a cell are collected on the way. The free functions at the
 * end work on the contents of a view and share no state with the resolver.
 */
#include "translators/common/streamInput.h"

namespace io {
namespace {

cdb::shape* createSegment(cdb::cellView& view, cdb::Point from, cdb::Point to, int layer,
                          const cdb::Stroke& stroke)
{
    // Only width and style are carried over, so a stroke with explicit ends would lose them here;
    // createPath keeps such strokes as paths.
    const cdb::Stroke implied{stroke.width, stroke.style};
    // Two equal points also pass this test and give a vertical segment without length.
    if (from.x == to.x)
        return view.dbCreateVSeg(from, to, layer, implied);
    return view.dbCreateHSeg(from, to, layer, implied);
}

cdb::Rect boxOf(cdb::PointSpan ends, const cdb::Stroke& stroke)
{
    const auto [beginReach, endReach] = stroke.reach();
    // Rounds an odd width down to an even one, so that both sides lie equally far from the centre
    // line: 5 becomes 4, two units each way. The reach is taken from the original stroke, before
    // this rounding.
    return cdb::Stroke{stroke.width / 2 * 2, cdb::PathStyle::Explicit, beginReach, endReach}.bBox(ends);
}

} // namespace

CellResolver::CellResolver(cdb::library& target, std::string_view viewName, CellMap map,
                           Duplicates duplicates, const char* format)
    : m_libraries{&target}, m_viewName(viewName), m_map(std::move(map)), m_duplicates(duplicates),
      m_format(format)
{}

cdb::library* CellResolver::libraryOf(const CellMapRecord& record) const
{
    return record.libName == target().libName() ? &target() : db::getLibByName(record.libName);
}

cdb::library& CellResolver::receiverOf(const CellMapRecord& record)
{
    cdb::library* lib = libraryOf(record);
    if (!lib) {
        db::error("Failed to find mapping library %s for %s cell %s\n", record.libName.c_str(), m_format,
                  record.nameInFile.c_str());
        return target();
    }
    // Each library is listed once however many cells it receives. New ones go to the back, because
    // target() relies on the target being at the front.
    if (std::ranges::find(m_libraries, lib) == m_libraries.end())
        m_libraries.push_back(lib);
    return *lib;
}

namespace {

void warnRenamed(const char* format, std::string_view asInFile, const std::string& cleaned,
                 const std::string& name)
{
    db::warnNoPrompt("%s cell name %s reads as %s, which another cell of the file has; it is named %s\n",
                     format, cppPrintable(asInFile).c_str(), cleaned.c_str(), name.c_str());
}

} // namespace

bool CellResolver::moveAside(const std::string& name)
{
    const auto held = m_holders.find(name);
    // A copy, since the entry is erased below while its two names are still needed for the new
    // entry and the warning.
    const Holder holder = held->second;
    const std::string moved = m_names.take(holder.cleaned);
    const cdb::cell* cell = target().dbFindCellByName(name);
    // A rename moves the whole cell, so it goes ahead only if the cell's single view is the one
    // this reader writes. A name without a cell in the target passes as well. All checks come
    // before the first change, so a refusal leaves the library and both maps as they were.
    if (m_map.find(name) || m_map.find(moved) || target().dbFindCellByName(moved) ||
        (cell && (cell->cellViews().size() != 1 || cell->cellViews().front()->viewName() != m_viewName)))
        return false;
    target().dbRenameCell(name, moved);
    m_holders.erase(held);
    m_holders.emplace(moved, holder);
    m_cellNames[holder.asInFile] = moved;
    ++m_moves;
    warnRenamed(m_format, holder.asInFile, holder.cleaned, moved);
    return true;
}

const std::string& CellResolver::cellNameOf(std::string_view asInFile, const std::string& cleaned)
{
    if (const auto found = m_cellNames.find(asInFile); found != m_cellNames.end())
        return found->second;
    // A holder of the name that is not this name of the file has a cleaned name.
    const bool isTaken = !m_names.isFree(cleaned);
    const bool isOwn = asInFile == cleaned;
    // Say "a#b" is cleaned to "a_b" and comes first: it gets "a_b". When the file then names "a_b"
    // itself, moveAside renames the first cell and the name is free for its owner. In the opposite
    // order "a#b" finds the name taken, is not its own cleaned form, and takes a fresh one at
    // once.
    const std::string name = !isTaken || (isOwn && moveAside(cleaned)) ? cleaned : m_names.take(cleaned);
    if (name != cleaned)
        warnRenamed(m_format, asInFile, cleaned, name);
    m_names.reserve(name);
    m_holders.emplace(name, Holder{std::string(asInFile), cleaned});
    return m_cellNames.emplace(asInFile, name).first->second;
}

CellResolver::Opened CellResolver::open(const std::string& name, const cdb::Date& created,
                                        const cdb::Date& modified)
{
    const CellMapRecord* record = m_map.find(name);
    cdb::library& lib = record ? receiverOf(*record) : target();
    const char* cellName = (record ? record->cellName : name).c_str();
    const char* viewName = (record ? record->viewName : m_viewName).c_str();

    cdb::cellView* existing = lib.dbFindCellViewByName(cellName, viewName);
    // This has to come before dbOpenCellView, which would open the view for writing.
    if (existing && m_duplicates == Duplicates::Ignore)
        return {.view = existing, .existed = true, .isIgnored = true};

    const bool merges = m_duplicates == Duplicates::Merge;
    if (existing && !merges) {
        db::warnNoPrompt("Cell %s view %s already exists in library %s, overwriting...\n", cellName, viewName,
                         lib.libName());
    }
    cdb::cellView* view = lib.dbOpenCellView(cellName, viewName, merges ? 'a' : 'w');
    if (!view) {
        db::errorNoPrompt("Cell %s view %s cannot be opened for %s!\n", cellName, viewName,
                          merges ? "append" : "write");
        return {};
    }
    if (!merges)
        view->createDate(created);
    view->modDate(modified);
    return {.view = view, .existed = existing != nullptr};
}

cdb::MasterName CellResolver::masterOf(const std::string& name, const char* kind) const
{
    if (const CellMapRecord* record = m_map.find(name)) {
        if (libraryOf(*record))
            return {record->libName, record->cellName, record->viewName};
        db::error("Failed to find mapping library name %s for %s %s\n", record->libName.c_str(), kind,
                  name.c_str());
    }
    // The answer consists of names and does not depend on the cell being there, so a reference may
    // come before the definition of its cell.
    return {target().libName(), name, m_viewName};
}

void NameAttributes::apply(cdb::cellView& view, cdb::dbObj& object, int attribute,
                           std::string_view value) const
{
    // Kinds that are not in use are -1, so a negative attribute would match them below.
    if (attribute < 0)
        return;
    // The tests are independent, because one number may serve several kinds. If net and instance
    // are both 1, the type of the object decides; if net and device are equal, a shape gets both.
    if (attribute == instance && object.isInst())
        static_cast<cdb::inst&>(object).instName(value);
    if (attribute == net && object.isShape())
        static_cast<cdb::shape&>(object).setNet(view.dbCreateNet(value));
    if (attribute == device && object.isShape())
        object.dbAddProp("devName", value);
}

cdb::shape* createPath(cdb::cellView& view, cdb::PointSpan points, int layer, const cdb::Stroke& stroke,
                       gdsPathConv conversion)
{
    // Diagonal paths and those with more than two points skip all conversion. Of the rest, a
    // stroke with explicit ends stays a path under ToSegments, and a path without length stays one
    // under ToRectangles, where it would have no direction.
    if (points.size() == 2 && (points[0].x == points[1].x || points[0].y == points[1].y)) {
        if (conversion == gdsPathConv::ToSegments && !stroke.hasExplicitEnds())
            return createSegment(view, points[0], points[1], layer, stroke);
        if (conversion == gdsPathConv::ToRectangles && points[0] != points[1])
            return view.dbCreateRect(boxOf(points, stroke), layer);
    }
    return view.dbCreatePath(points, layer, stroke);
}

} // namespace io
