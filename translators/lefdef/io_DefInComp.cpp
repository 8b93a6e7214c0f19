/*
 * Creates one instance of the design for each COMPONENTS record or, in ECO mode, moves the
 * instance that has the record's name, and then sets its placement status and source. Either way
 * `describe` measures the master and `originOf` turns the DEF point, where the lower left corner
 * of the oriented outline belongs, into the instance's origin. When instances are created, the
 * masters are kept by cell name, so that the view list is searched once for each name. Instances
 * left unplaced are lined up at the end by `processComps`.
 */
#include "translators/lefdef/io_DefInComp.h"

#include "translators/common/binding.h"
#include "translators/common/parking.h"
#include "translators/lefdef/placement.h"
#include "translators/lefdef/words.h"

using namespace LefDefParser;

namespace {

cdb::PlacementStatus statusOf(const defiPlacement& placement)
{
    switch (placement.status) {
    case defiPlacement::Placed:
        return cdb::PlacementStatus::Placed;
    case defiPlacement::Fixed:
        return cdb::PlacementStatus::Fixed;
    case defiPlacement::Cover:
        return cdb::PlacementStatus::Cover;
    default:
        return cdb::PlacementStatus::Unplaced;
    }
}

} // namespace

void io_DefInComp::parse(const defiComponent& record)
{
    if (m_reader.reportUnplacedComps() && record.placement.status == defiPlacement::Unplaced) {
        const cdb::Point place = io_DefIn::toDbu(record.placement.point);
        m_unplaced([&] {
            db::warnNoPrompt("Component %s is unplaced at (%d %d)\n", record.name.c_str(), place.x, place.y);
        });
    }
    // In ECO mode an instance whose abstract is missing still comes back: it stays where it is but
    // takes the record's status and source.
    cdb::inst* instance = m_reader.isEcoPlaceMode() ? placeInst(record) : createInst(record);
    if (!instance)
        return;
    instance->setPlacementStatus(statusOf(record.placement));
    if (!record.source.empty())
        instance->setPlacementSource(io::sourceNamed(record.source).value_or(cdb::PlacementSource::None));
}

cdb::inst* io_DefInComp::createInst(const defiComponent& record)
{
    const Master& master = masterNamed(record.name);
    if (!master.view) {
        m_missingMasters([&] {
            db::errorNoPrompt("Master cell %s not found in library %s\n", record.name.c_str(),
                              m_reader.library().libName());
        });
        return nullptr;
    }
    cdb::inst* instance =
        m_reader.design().dbCreateInst(master.view->masterName(), originOf(master, record.placement),
                                       io::orientOf(record.placement.orient), 1.0, record.id);
    instance->setMaster(master.view);
    return instance;
}

cdb::inst* io_DefInComp::placeInst(const defiComponent& record)
{
    cdb::inst* instance = m_reader.design().dbFindInstByName(record.id);
    if (!instance) {
        m_missingInstances([&] { db::errorNoPrompt("Can't find inst %s in design!\n", record.id.c_str()); });
    } else if (cdb::cellView* abstract = m_reader.library().dbFindCellViewByName(record.name, "abstract")) {
        instance->origin(originOf(describe(*abstract), record.placement));
        instance->orient(io::orientOf(record.placement.orient));
    } else {
        m_missingAbstracts(
            [&] { db::errorNoPrompt("Master cell %s not found in library\n", record.name.c_str()); });
    }
    return instance;
}

const io_DefInComp::Master& io_DefInComp::masterNamed(const std::string& cellName)
{
    // The empty entry goes in before the search, so a name that isn't found is remembered with a
    // null view and not searched for again.
    const auto [entry, isNew] = m_masters.try_emplace(cellName);
    if (!isNew)
        return entry->second;
    for (const QString& viewName : m_reader.viewList()) {
        cdb::cellView* view = io::findMaster(m_reader.library(), cellName, viewName.toLatin1().constData());
        // The design itself is passed over, or it would be placed inside itself; the next view
        // name is tried instead.
        if (view && view != m_reader.getDesign())
            return entry->second = describe(*view);
    }
    return entry->second;
}

io_DefInComp::Master io_DefInComp::describe(cdb::cellView& view) const
{
    if (const cdb::cellView* outlined = io::outlineView(view)) {
        const cdb::Rect boundary = outlined->getBoundary();
        // Without a boundary the outline is an empty box at 0, 0, and the origin falls on the DEF
        // point.
        return {&view, boundary.isNull() ? cdb::Rect(0, 0, 0, 0) : boundary, {}};
    }

    // A bare layout is taken to be drawn from its origin.
    const cdb::Rect boundary = view.getBoundary();
    Master master{&view, {0, 0, dbClamp(boundary.width()), dbClamp(boundary.height())}, {}};
    const cdb::cellView* layout = m_reader.library().dbFindCellViewByName(view.cellName(), "layout");
    if (layout && view.viewKind() == cdb::ViewKind::Layout) {
        master.foreign = io_DefIn::toDbu(
            {layout->dbGetIntProp("FOREIGN_X").value_or(0), layout->dbGetIntProp("FOREIGN_Y").value_or(0)});
    }
    return master;
}

// Turned by R180, an outline from (0 0) to (400 200) spans (-400 -200) to (0 0). To bring its
// lower left corner to (1000 1000), the origin must be (1400 1200), plus the foreign offset.
cdb::Point io_DefInComp::originOf(const Master& master, const defiPlacement& placement)
{
    const orient_t orient = io::orientOf(placement.orient);
    const cdb::Rect oriented = cdb::transform(orient, {}).transformRect(master.outline);
    // An origin beyond the coordinate range is refused, not moved to its end, which would shift the cell.
    const cdb::Point point = io_DefIn::toDbu(placement.point);
    // The sums are made in double, so they can't wrap before `coordinate` has checked them.
    const cdb::Point origin{io_DefIn::coordinate(double(point.x) + master.foreign.x - oriented.left),
                            io_DefIn::coordinate(double(point.y) + master.foreign.y - oriented.bottom)};
    // So is a cell that would reach beyond it, whose box would wrap round.
    cdb::Rect extent = master.view->bBox();
    extent.unionWith(master.outline);
    // Called for its range check alone; the placed box isn't used.
    io_DefIn::placed(extent, {orient, origin});
    return origin;
}

void io_DefIn::processComps()
{
    if (!m_design)
        return db::errorNoPrompt("ECO mode needs an existing design!\n");
    io::parkUnplaced(*m_design);
    m_design->update();
}
