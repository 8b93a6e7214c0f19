/*
 * Finishes a read by binding instances to masters and then bringing the boxes and flags of the
 * views up to date. All binding is done before the walk starts, because the box of a view depends
 * on the masters placed in it.
 */
#include "translators/common/binding.h"

#include "libcdb/hierarchy.h"
#include "translators/common/warningLimit.h"

namespace io {
namespace {

void bindInstances(const Binder& binder, const cdb::cellView& view)
{
    // Lives for one view, so each view starts with a fresh count of warnings.
    WarningLimit unboundWarnings(WarningLimit::NoticeReplacesLast);
    for (cdb::inst* instance : view.insts()) {
        cdb::cellView* master = instance->getMaster();
        if (!master && binder.searchesOtherLibraries) {
            master = findMaster(*view.lib(), instance->cellName(), instance->viewName());
            if (master)
                instance->setMaster(master);
        }
        // Also reached by instances that had their master from the start, not just by those bound
        // above.
        if (master && binder.onBound)
            binder.onBound(*instance, *master);
        if (master || !binder.reportUnbound)
            continue;
        if (binder.limitsReports)
            unboundWarnings([&] { binder.reportUnbound(*instance); });
        else
            binder.reportUnbound(*instance);
    }
}

} // namespace

cdb::cellView* findMaster(const cdb::library& target, std::string_view cellName, std::string_view viewName)
{
    cdb::cellView* master = target.dbFindCellViewByName(cellName, viewName);
    if (master)
        return master;
    // There is no early exit, so the last match wins: if libraries A and B, in that order, both
    // have the view, B's is returned.
    for (const cdb::library* lib : *db::m_libs) {
        if (cdb::cellView* found = lib->dbFindCellViewByName(cellName, viewName))
            master = found;
    }
    return master;
}

void Binder::bind(std::span<cdb::library* const> libs) const
{
    // A snapshot: views that a callback adds to the libraries are not bound here.
    std::vector<cdb::cellView*> views;
    for (const cdb::library* lib : libs)
        std::ranges::copy(lib->cellViews(), std::back_inserter(views));

    for (const cdb::cellView* view : views) {
        if (view->isModified())
            bindInstances(*this, *view);
    }

    // Views that were not read may place one that was, so all are walked.
    cdb::hierarchyWalk walk;
    // Taking the master away breaks the loop.
    walk.onCycle = [](cdb::inst& instance) {
        db::errorNoPrompt("Recursive placement of inst %s in cell %s!\n", instance.name(),
                          instance.owner()->cellName());
        instance.setMaster(nullptr);
    };
    // Runs once the masters of a view are done, so their boxes are already current.
    walk.onLeave = [](cdb::cellView& view) {
        view.updateBbox();
        view.setModified(false);
    };
    for (cdb::cellView* view : views)
        walk.from(*view);
}

} // namespace io
