// What the reader does with whole cell views: vias, binding and spatial trees.
#include "translators/gds/gdsReader.h"

#include "translators/common/binding.h"

#include <QThread>
#include <QThreadPool>

#include <cstring>

namespace io::gds {
namespace {

/// A layer of up to this many objects is not worth a task.
constexpr size_t largestSmallLayer = 50000;

void optimiseLayers(cdb::cellView& view)
{
    QThreadPool& pool = *QThreadPool::globalInstance();
    if (pool.activeThreadCount() > 0)
        return view.optimiseTrees();

    pool.setMaxThreadCount(QThread::idealThreadCount() - 1);
    std::vector<cdb::lpp*> smallLayers;
    for (cdb::lpp* layer : view.getLppList()) {
        if (layer->size() > largestSmallLayer)
            pool.start([layer] { layer->optimiseTree(); });
        else
            smallLayers.push_back(layer);
    }
    for (cdb::lpp* layer : smallLayers)
        layer->optimiseTree();
    pool.waitForDone();
}

bool hasViaLayers(const cdb::cellView& view)
{
    const std::vector<cdb::lpp*> layers = view.getLppList();
    const auto countOf = [&](lyrType type) {
        return std::ranges::count_if(layers, [&](const cdb::lpp* layer) {
            return view.lib()->tech()->getLayerType(layer->layer()) == type;
        });
    };
    return layers.size() == 3 && countOf(lyrType::Routing) == 2 && countOf(lyrType::Cut) == 1;
}

/// The variants of a parameterised cell have a '$' in their names.
void copyPCellProperties(cdb::inst& instance, const cdb::cellView& master)
{
    // Most masters have no properties, which is quicker to see than the name.
    if (master.dbGetPropList().empty() || !std::strchr(master.cellName(), '$'))
        return;
    for (const cdb::dbProp& property : master.dbGetPropList())
        instance.dbAddProp({property.name, property.value});
}

} // namespace

bool Reader::gdsIsViaCell()
{
    // A duplicate structure may have changed a view that was a via.
    m_viaCells.erase(m_view);
    if (!hasViaLayers(*m_view))
        return false;

    cdb::via definition(m_view->cellName());
    for (const cdb::lpp* layer : m_view->getLppList()) {
        for (const cdb::dbObj* object : *layer)
            definition.addViaLayer(layer->layer(), object->bBox());
    }
    definition.setViaDefault(
        std::ranges::all_of(m_view->getLppList(), [](const cdb::lpp* layer) { return layer->size() < 2; }));
    m_view->lib()->addVia(std::move(definition), true);
    m_viaCells.insert(m_view);
    return true;
}

void Reader::replaceViaCells(cdb::cellView& view)
{
    for (cdb::inst* instance : view.insts()) {
        const cdb::cellView* master = instance->getMaster();
        const bool isPlain = instance->kind() == cdb::ObjKind::Inst && instance->magnification() == 1;
        // A via belongs to its library.
        if (isPlain && m_viaCells.contains(master) && master->lib() == view.lib()) {
            view.dbCreateViaInst(master->cellName(), instance->origin(), instance->orient());
            view.dbDeleteObj(instance);
        }
    }
}

void Reader::bindInstances()
{
    Binder binder;
    if (m_options.check) {
        binder.reportUnbound = [](const cdb::inst& instance) {
            db::warnNoPrompt("Instance master %s is unbound at (%d %d)!\n", instance.cellName(),
                             instance.origin().x, instance.origin().y);
        };
    }
    if (m_options.readProperties)
        binder.onBound = copyPCellProperties;
    binder.bind(m_cells.libraries());
}

void Reader::optimiseTrees()
{
    for (const cdb::library* lib : m_cells.libraries()) {
        for (cdb::cellView* view : lib->cellViews()) {
            if (!m_viaCells.empty())
                replaceViaCells(*view);
            optimiseLayers(*view);
            view->setModified(false);
        }
    }
}

} // namespace io::gds
